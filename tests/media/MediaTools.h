#pragma once
// The command-line tools the media tests make their fixtures with (ffmpeg, ffprobe).

#include <string>
#include <vector>

/** Whether a program of the name lies on the search path. */
bool HaveTool(const std::string& name);

/** Runs a program of the search path with the arguments; true when it ran and exited with 0. */
bool RunTool(const std::vector<std::string>& command, std::string* output = nullptr);
