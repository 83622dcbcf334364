#pragma once
// Shared pieces of the fuzz targets: one temporary folder per process, the input written into a
// file there, a demo Zem installation made once with the project's own writer, and the drawing
// and mapping calls every loaded track goes through.
#include <cstddef>
#include <cstdint>
#include <string>

class Track;

// libFuzzer's entry point; each target defines it, the plain driver and libFuzzer call it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// <system temp>/kervio_fuzz_<pid>, made on first use and removed when the process ends normally.
const std::string& processFolder();

// A Zem folder <processFolder>/<label> holding an empty tracks/<track>/ folder; returns the Zem
// folder. Made once per label.
std::string zemWithTrackFolder(const std::string& label, const std::string& track);

// Writes the input as the whole content of `path`; false when the file cannot be written.
bool writeInput(const std::string& path, const uint8_t* data, size_t size);

// A Zem installation with the track "ring" as a track file and "oval" inside a track archive,
// written once per process by the project's writer.
const std::string& demoZemFolder();

// Fits the track to a few map sizes, draws it, maps a few points and draws car markers on it. A
// track that did not load only goes through the calls that accept an empty track.
void exerciseTrack(Track& track);

// Stops the process (so the fuzzer reports the input) when a condition the target checks fails.
void check(bool condition, const char* what);

}  // namespace fuzz
