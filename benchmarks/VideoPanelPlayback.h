#pragma once
// The docked video panel during playback: each picture decoded and painted into the panel's
// video area on the screen, as a whole process beside ffmpeg decoding the same pictures to raw RGB.

#include <string>

namespace bench
{
/** The size of the docked panel the pictures are painted into. */
constexpr int kVideoPanelWidth = 640;
constexpr int kVideoPanelHeight = 400;

/**
    The measured child: opens a window holding the video panel, loads the video into the
    drawing view inside the panel's video area, then steps through its first `frames` pictures,
    each until it is decoded and painted on the screen. Prints "frame-ms <median> <p95>" (the
    time of one picture from the position set to the paint ending); 0 when all were painted.
*/
int RunVideoPanelPlayback(const std::string& video, int frames);

/**
    Runs the child and `ffmpeg -frames:v frames ... -pix_fmt rgb24 -f rawvideo` on the same video
    alternately, each pinned to one core, and prints the medians per picture and the ratio.
*/
void CompareVideoPanelWithFfmpeg(const std::string& self, const std::string& video, int frames, int runs);
} // namespace bench
