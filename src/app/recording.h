#pragma once
// Recording the followed live race into a replay file, as the shell's commands ask for it. The
// recorder itself (src/record/) takes what the live tick shows; these functions tie it to the
// current race source: stepSource drives it, and closing the sources ends it with a complete file.
#include <cstdint>

struct RaceSources;

enum class RecordStart : uint8_t {
  Started,       // recording from now on
  NoLiveRace,    // no live session is followed
  FileExists,    // the file exists and was not to be replaced
  CannotCreate,  // the file could not be created or written
  NoMemory,
};

// Starts recording the current live session into the file at `pathUtf8` (UTF-8). An existing file
// is replaced only when `replace` is set. A recording under way ends first.
RecordStart startRecording(RaceSources& sources, const char* pathUtf8, bool replace);
// Ends the recording under way and leaves a complete file; nothing when none is under way.
void stopRecording(RaceSources& sources);
bool isRecording(const RaceSources& sources);
// The file of the recording under way (UTF-8), or "" when none is.
const char* recordingPath(const RaceSources& sources);
// True once after a write failed (a full disk, a vanished folder): the recording has stopped, and
// what was written stays playable. The shell then shows its one message.
bool takeRecordingFailure(RaceSources& sources);

// After each step: ends the recording when its session has ended (another track or a third
// session, the connection closed, the session replaced) or a write failed; stepSource calls it.
void endRecordingOfEndedSession(RaceSources& sources);
