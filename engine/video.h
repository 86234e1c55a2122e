#pragma once
// The full-screen video player: an MP4 (H.264 and AAC) over the whole window, scaled to fit and letterboxed,
// with its sound through the mixer and its pictures in step with that sound. No controls: the back key ends
// it early, a suspend pauses it and a resume continues it. The game loop runs on under it; touches do not
// reach the game while it shows.
//
// Headless runs decode nothing and cover nothing: the video lasts its real duration (read from the file) on
// the simulated clock. Each video that starts is recorded for the automation interface's `state`.
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/files.h"

namespace engine {

// Starts a video of one of the game's folders; one plays at a time, so a video already playing ends first.
// `onEnd` is called once: when the video ends, is ended early, or, on a following frame, when the file is
// missing, empty, damaged or not a video. Answers whether the video started.
bool playVideo(std::string_view name, std::function<void()> onEnd = {}, Folder folder = Folder::Documents);
bool playVideoFile(const std::filesystem::path& file, std::function<void()> onEnd = {});

// Ends the video on show as if it had reached its end (its end callback runs). Nothing when none plays.
void stopVideo();
bool videoPlaying();

} // namespace engine
