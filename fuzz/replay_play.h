#pragma once
// The replay targets' common part: a replay file opened against the demo Zem installation, played
// with a fake clock for a bounded number of ticks (mostly searching for the next session, now and
// then at real time, fast, paused and after a jump) and painted after every tick. The fake clock moves `msPerTick` per
// tick, so the real-time and fast ticks read that much race time.
#include <cstdint>
#include <string>

namespace fuzz {
void playReplayFile(const std::string& path, uint32_t msPerTick);
}
