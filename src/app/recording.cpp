/*
 * Keeps at most one live recorder in RaceSources. Starting a recording stops any earlier one,
 * creates the file and hands it to a LiveRecorder. Stopping finishes the recorder and keeps a
 * write failure in recordingFailed until takeRecordingFailure reads and clears it.
 * endRecordingOfEndedSession, run after each source step, detaches the recorder from a session
 * that is no longer the current live one, or that has lost its observer, and stops the recording
 * once the recorder failed, ended or lost its session, or the session's receive thread ended.
 */
#include "app/recording.h"

#include <new>
#include <system_error>

#include "app/race_sources.h"
#include "live/live_session.h"
#include "platform/open_file.h"
#include "record/live_recorder.h"
#include "replay/replay_player.h"

RecordStart startRecording(RaceSources& sources, const char* pathUtf8, bool replace) {
  // An open replay hides the live session, so recording is refused while one is open.
  LiveSession* live = sources.currentReplay ? nullptr : sources.currentLive.get();
  if (live == nullptr) return RecordStart::NoLiveRace;
  stopRecording(sources);
  bool exists = false;
  std::FILE* file = createFileForWriting(pathUtf8, replace, exists);
  if (file == nullptr) return exists ? RecordStart::FileExists : RecordStart::CannotCreate;
  try {
    sources.recordingFile = pathUtf8;
    sources.recorder = std::make_unique<LiveRecorder>(*live, file);  // owns the file from here
  } catch (const std::bad_alloc&) {
    // The created file is removed, so a failed start leaves no file behind.
    removeFile(pathUtf8);
    sources.recordingFile.clear();
    return RecordStart::NoMemory;
  } catch (const std::system_error&) {  // no thread for the writer
    removeFile(pathUtf8);
    sources.recordingFile.clear();
    return RecordStart::CannotCreate;
  }
  return RecordStart::Started;
}

void stopRecording(RaceSources& sources) {
  if (!sources.recorder) return;
  // The failure of finish is kept for takeRecordingFailure; the recorder is dropped either way.
  if (!sources.recorder->finish()) sources.recordingFailed = true;
  sources.recorder.reset();
  sources.recordingFile.clear();
}

bool isRecording(const RaceSources& sources) { return sources.recorder != nullptr; }

const char* recordingPath(const RaceSources& sources) {
  return sources.recorder ? sources.recordingFile.c_str() : "";
}

bool takeRecordingFailure(RaceSources& sources) {
  const bool failed = sources.recordingFailed;
  sources.recordingFailed = false;
  return failed;
}

void endRecordingOfEndedSession(RaceSources& sources) {
  LiveRecorder* recorder = sources.recorder.get();
  if (recorder == nullptr) return;
  LiveSession* live = sources.currentReplay ? nullptr : sources.currentLive.get();
  // Another session in the recording's place (even one made where the old one was) has no observer.
  if (recorder->session() != live || (live != nullptr && live->observer() == nullptr)) recorder->forgetSession();
  if (recorder->failed() || recorder->ended() || recorder->session() == nullptr || live->receiveThreadEnded())
    stopRecording(sources);
}
