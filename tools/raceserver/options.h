#pragma once
// The command line of the race server.
#include <string>

#include "config.h"

bool parseOptions(int argc, char** argv, ServerConfig& config);
int usage();
// The first other folder under <zem>/tracks, by name; empty when there is none.
std::string findOtherTrack(const std::string& zem, const std::string& track);
