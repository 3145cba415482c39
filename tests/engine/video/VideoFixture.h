#pragma once
// Media files for the video tests, made at test time with the ffmpeg command, and the checks
// that read results back with ffmpeg and ffprobe.

#include <string>
#include <vector>

/**
    The shared media files, made once per test run in a temporary folder: 10 s of FFmpeg's test
    picture at 320 x 240 and 25 frames per second with a 5.1 sound whose channels sound one at a
    time (front left 0-2 s, front right 2-4 s, centre 4-6 s, surround left 6-8 s, surround right
    8-10 s; the LFE channel hums throughout), as H.264 and AAC in ".mov" and ".mp4" and as MPEG-4
    and AC-3 in ".avi"; as Windows Media in ".wmv" (its sound mixed to stereo); the same movie
    without sound; the ".mov" under an unknown extension.
*/
struct VideoFiles
{
    std::string mov;
    std::string mp4;
    std::string avi;
    std::string wmv;
    std::string silent;
    std::string unknown;

    /** The files, made on first use; a test fails when ffmpeg could not make them. */
    static const VideoFiles& Get();
    /**
        The counter video for the decoder, made on first use: 128 x 32, 25 frames per second for
        10 s, H.264 with B-frames and a key frame every 2 s, whose eight columns show the bits of
        the frame's number (column k white when bit k is set), with a sine sound.
    */
    static const std::string& Counter();
};

/** Runs a program with arguments (no shell); its standard output. */
std::string RunTool(const std::string& program, const std::vector<std::string>& args);
/** Runs ffmpeg quietly with the arguments; true when the file it should make exists. */
bool MakeWithFfmpeg(const std::vector<std::string>& args, const std::string& made);

/** One ffprobe value of the file: entries "stream=duration" or "format=duration", stream e.g. "a:0". */
std::string Probe(const std::string& path, const std::string& entries, const std::string& stream = "");
double ProbeNumber(const std::string& path, const std::string& entries, const std::string& stream = "");
/** How many streams of the type ("v", "a") the file holds. */
int CountStreams(const std::string& path, const std::string& type);

/**
    The packets of the file's first picture stream copied unchanged, one framemd5 line each
    (size and hash, without the times, which the container may count in its own units).
*/
std::vector<std::string> VideoPacketHashes(const std::string& path);
/** The times of every packet in file order, as "v 1.240" or "a 1.253" (decoding times). */
std::vector<std::pair<char, double>> PacketOrder(const std::string& path);

/** The file's first audio stream decoded by ffmpeg to interleaved float at the rate and channel count. */
std::vector<float> DecodeAudio(const std::string& path, int rate, int channels);
/** The length in seconds of the file's first audio stream as ffmpeg decodes it. */
double DecodedSeconds(const std::string& path);
/** The level (root mean square) of one channel of interleaved samples in windows of frames. */
std::vector<double> Envelope(const std::vector<float>& samples, int channels, int channel, int window);
/** The correlation coefficient of two sequences over their common length. */
double Correlation(const std::vector<double>& a, const std::vector<double>& b);
