// Stands in for the recorder until it is built: nothing can be recorded yet.
#include "app/recording.h"

RecordStart startRecording(RaceSources&, const char*, bool) { return RecordStart::CannotCreate; }
void stopRecording(RaceSources&) {}
bool isRecording(const RaceSources&) { return false; }
const char* recordingPath(const RaceSources&) { return ""; }
bool takeRecordingFailure(RaceSources&) { return false; }
