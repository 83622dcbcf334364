#pragma once
// The position slider's numbers: timeline positions (frames consumed, 0 to the replay's length) as
// slider values, and the text beside the slider that names the session and the time of a position.
#include <cstddef>
#include <cstdint>
#include <vector>

// The slider counts one value per frame up to this many frames (about two hours at 36 frames a
// second); a longer replay is scaled down to it, so the control's own pixel arithmetic stays far
// from the limits of an int.
constexpr uint32_t kMaxSliderValue = 1u << 18;

// The slider's top value for a replay of `length` frames (0 for none).
int32_t sliderMaximum(uint32_t length);
// The slider value for a position; positions past the end count as the end.
int32_t sliderFromPosition(uint32_t position, uint32_t length);
// The position a slider value stands for: the first position whose slider value it is, so that
// sliderFromPosition(positionFromSlider(v)) == v. Values outside the range count as its ends.
uint32_t positionFromSlider(int32_t value, uint32_t length);

// "session N mm:ss" (h:mm:ss from an hour on): N counts the sessions of the file from 1 (a new
// one at each of `marks`, the first positions of the sessions after the first), and the time is
// that of the frames played since the session began, at 36 frames a second. Always ends the text.
void formatTimelinePlace(uint32_t position, const std::vector<uint32_t>& marks, char* out, size_t outSize);
