#pragma once
// One connection: the login, then the race stream until the client leaves or the server stops.
#include <atomic>

#include "config.h"

// Serves the connected socket `fd` and closes it. `activeClients` counts the logged-in clients
// of the whole server against --max-clients.
void serveClient(int fd, const ServerConfig& config, const ServedTracks& tracks, std::atomic<int>& activeClients);
