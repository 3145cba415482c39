/*
 * Makes the media files of the video tests by running ffmpeg, and reads results back by running
 * ffmpeg or ffprobe and parsing what they print. The two getters build their files on first use,
 * in folders obtained from SharedTestFolder, and keep the paths for the rest of the process. The
 * reading functions go through RunTool, which records a failed run as a test failure and still
 * returns the output, so they have to cope with empty text. For sound, DecodeAudio supplies
 * interleaved samples, Envelope turns one channel into levels, and Correlation compares two such
 * lists, which allows for the changes lossy coding makes to single samples.
 */
#include "engine/video/VideoFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

// FFmpeg's headers are plain C without a linkage guard of their own. Without this block
// av_log_set_level would get a C++ name and fail to link.
extern "C"
{
#include <libavutil/log.h>
}

#include "platform/process/Process.h"
#include "support/SharedTestFolder.h"

namespace
{
const char* const kFfmpeg = "/usr/bin/ffmpeg";
const char* const kFfprobe = "/usr/bin/ffprobe";

/** The 5.1 sound: each main channel alone in its two seconds, the LFE throughout. */
const char* const kSurround = "aevalsrc="
                              "between(t\\,0\\,2)*0.5*sin(2*PI*440*t)|"
                              "between(t\\,2\\,4)*0.5*sin(2*PI*550*t)|"
                              "between(t\\,4\\,6)*0.5*sin(2*PI*660*t)|"
                              "0.5*sin(2*PI*60*t)|"
                              "between(t\\,6\\,8)*0.5*sin(2*PI*770*t)|"
                              "between(t\\,8\\,10)*0.5*sin(2*PI*880*t)"
                              ":s=48000:d=10:c=5.1";
// 25 pictures a second for 10 s make 250 pictures. The duration has to match the d=10 of the
// sound, as no command tells ffmpeg to stop at the shorter input.
const char* const kPicture = "testsrc=size=320x240:rate=25:duration=10";

// FFmpeg's own reports of the files the tests open and of the failures they provoke stay out
// of the test output: the tools report failures to their callers.
const bool kQuiet = (av_log_set_level(AV_LOG_FATAL), true);

VideoFiles Make()
{
    const std::vector<std::string> inputs = {"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSurround};
    // Output options must follow the inputs on ffmpeg's command line, so each command starts from
    // a copy of the inputs and appends its own tail.
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = inputs;
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    // The pixel format is named because testsrc delivers RGB, which libx264 would otherwise encode
    // in a format with full colour resolution that many decoders refuse. A key frame comes at
    // least every 25 pictures, which is once a second.
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"};
    // The commands, each with the name of the file it makes last.
    std::vector<std::pair<std::vector<std::string>, std::string>> commands;
    auto movArgs = with(h264);
    movArgs.insert(movArgs.end(), {"-c:a", "aac"});
    // The same arguments serve both files: ffmpeg chooses the container from the extension of the
    // output name.
    commands.push_back({movArgs, "clip.mov"});
    commands.push_back({movArgs, "clip.mp4"});
    commands.push_back({with({"-c:v", "mpeg4", "-q:v", "5", "-c:a", "ac3"}), "clip.avi"});
    // The sound is mixed down because the wmav2 encoder takes two channels at most.
    commands.push_back({with({"-c:v", "wmv2", "-q:v", "5", "-c:a", "wmav2", "-ac", "2"}), "clip.wmv"});
    // Leaves out the sound input altogether, so the file has no audio stream, rather than one that
    // holds silence.
    std::vector<std::string> silentArgs = {"-f", "lavfi", "-i", kPicture};
    silentArgs.insert(silentArgs.end(), h264.begin(), h264.end());
    commands.push_back({silentArgs, "silent.mp4"});
    std::string recipe;
    // One argument per line, then the file's name, so that a change to any command changes the
    // recipe text. The options MakeWithFfmpeg adds and the copy to clip.xyz are not part of it.
    for (const auto& command : commands)
    {
        for (const std::string& arg : command.first)
            recipe += arg + "\n";
        recipe += command.second + "\n";
    }
    const std::string folder = SharedTestFolder("video", recipe, [&commands](const std::string& into) {
        bool made = true;
        for (const auto& command : commands)
        {
            std::vector<std::string> args = command.first;
            args.push_back(into + "/" + command.second);
            // The call stands to the left of && so that it runs even after an earlier failure. The
            // other way round, the first failure would skip all the files after it.
            made = MakeWithFfmpeg(args, args.back()) && made;
        }
        std::error_code error;
        // Without an overwrite option copy_file reports an error when the target exists, so the
        // folder must not already hold a clip.xyz. A clip.mov that was not made shows up here as
        // well.
        std::filesystem::copy_file(into + "/clip.mov", into + "/clip.xyz", error);
        EXPECT_FALSE(error) << error.message();
        return made && !error;
    });
    VideoFiles files;
    files.mov = folder + "/clip.mov";
    files.mp4 = folder + "/clip.mp4";
    files.avi = folder + "/clip.avi";
    files.wmv = folder + "/clip.wmv";
    files.silent = folder + "/silent.mp4";
    files.unknown = folder + "/clip.xyz";
    // These checks do not stop anything: the paths are returned even when a file is missing, and a
    // test that opens it then fails on its own account.
    for (const std::string* file : {&files.mov, &files.mp4, &files.avi, &files.wmv, &files.silent, &files.unknown})
        EXPECT_TRUE(std::filesystem::exists(*file)) << *file;
    return files;
}
} // namespace

const VideoFiles& VideoFiles::Get()
{
    // A local static is initialised once, even when threads race for it. A run that failed to make
    // the files is not repeated, since Make returns normally in that case too.
    static const VideoFiles files = Make();
    return files;
}

const std::string& VideoFiles::Counter()
{
    // Pixel X belongs to column floor(X * 8 / 128), so each column is 16 pixels wide. For picture
    // 5, X = 40 lies in column 2 and floor(5 / 4) mod 2 = 1 gives white, while X = 20 lies in
    // column 1 and floor(5 / 2) mod 2 = 0 gives black. Eight bits suffice, as the last picture is
    // number 249. B-frames are requested explicitly because the ultrafast preset turns them off.
    static const std::string counter = [] {
        const std::vector<std::string> args = {"-f", "lavfi", "-i",
                                               "color=c=black:s=128x32:r=25:d=10,format=gray,"
                                               "geq=lum='255*mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)',format=yuv420p",
                                               "-f", "lavfi", "-i", "sine=f=440:d=10:r=48000", "-c:v", "libx264", "-preset",
                                               "ultrafast", "-bf", "3", "-g", "50", "-c:a", "aac"};
        std::string recipe;
        for (const std::string& arg : args)
            recipe += arg + "\n";
        const std::string folder = SharedTestFolder("counter", recipe, [&args](const std::string& into) {
            std::vector<std::string> all = args;
            all.push_back(into + "/counter.mp4");
            return MakeWithFfmpeg(all, all.back());
        });
        const std::string path = folder + "/counter.mp4";
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
        return path;
    }();
    return counter;
}

std::string RunTool(const std::string& program, const std::vector<std::string>& args)
{
    std::string output;
    std::string errors;
    // A failed run does not end the test, and the caller gets whatever was printed, possibly
    // nothing.
    EXPECT_TRUE(platform::RunProgram(program, args, &output, &errors)) << program;
    return output;
}

bool MakeWithFfmpeg(const std::vector<std::string>& args, const std::string& made)
{
    // These go before the caller's arguments. With -nostdin ffmpeg cannot ask whether to overwrite
    // a file, so -y has to answer in advance.
    std::vector<std::string> all = {"-hide_banner", "-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::string output;
    std::string errors;
    // A failed run is only reported through the result, so the caller has to look at it. A run
    // that succeeds but leaves no file, or an empty one, also fails the test below, with ffmpeg's
    // messages.
    if (!platform::RunProgram(kFfmpeg, all, &output, &errors))
        return false;
    std::error_code error;
    // On failure file_size returns the largest value of its type, which would pass as a size above
    // zero, so the error must be checked too. It is set by the left operand and may only be read
    // after it.
    const bool exists = std::filesystem::file_size(made, error) > 0 && !error;
    EXPECT_TRUE(exists) << made << ": " << errors;
    return exists;
}

std::string Probe(const std::string& path, const std::string& entries, const std::string& stream)
{
    std::vector<std::string> args = {"-v", "error"};
    if (!stream.empty())
        args.insert(args.end(), {"-select_streams", stream});
    // This output format prints bare values, one per line, without section marks or key names.
    // Only the first line is kept, so when several streams match, the first one answers.
    args.insert(args.end(), {"-show_entries", entries, "-of", "default=noprint_wrappers=1:nokey=1", path});
    std::string text = RunTool(kFfprobe, args);
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

double ProbeNumber(const std::string& path, const std::string& entries, const std::string& stream)
{
    const std::string text = Probe(path, entries, stream);
    // -1 stands for a value ffprobe does not know. std::stod reads only the leading number, so a
    // fraction such as "25/1" gives 25, and it throws on text that does not start with a number.
    return text.empty() || text == "N/A" ? -1.0 : std::stod(text);
}

int CountStreams(const std::string& path, const std::string& type)
{
    const std::string text = RunTool(kFfprobe, {"-v", "error", "-select_streams", type, "-show_entries", "stream=index", "-of",
                                                "csv=p=0", path});
    int count = 0;
    std::istringstream lines(text);
    // ffprobe prints one index line per selected stream, so the lines are the count. Blank lines
    // are passed over.
    for (std::string line; std::getline(lines, line);)
        count += line.empty() ? 0 : 1;
    return count;
}

std::vector<std::string> VideoPacketHashes(const std::string& path)
{
    // Stream copy passes the packets on without decoding, so the hashes cover the encoded bytes
    // and match only when a picture was carried over untouched.
    const std::string text = RunTool(kFfmpeg, {"-hide_banner", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-c",
                                               "copy", "-f", "framemd5", "-"});
    std::vector<std::string> hashes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        // stream, dts, pts, duration, size, hash: keep size and hash.
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // The fields are padded with spaces for alignment. Each must hold some text, because
        // substr would throw if find_first_not_of found nothing.
        for (std::string field; std::getline(parts, field, ',');)
            fields.push_back(field.substr(field.find_first_not_of(' ')));
        // A line "0, 0, 0, 1, 1234, abcd" becomes "1234 abcd". Lines with another number of fields
        // are left out.
        if (fields.size() == 6)
            hashes.push_back(fields[4] + " " + fields[5]);
    }
    return hashes;
}

std::vector<std::pair<char, double>> PacketOrder(const std::string& path)
{
    const std::string text = RunTool(kFfprobe, {"-v", "error", "-show_entries", "packet=codec_type,dts_time", "-of", "csv=p=0", path});
    std::vector<std::pair<char, double>> order;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        const auto comma = line.find(',');
        // Packets without a decoding time are left out, as std::stod would throw on "N/A". The
        // length is tested first so that compare never starts beyond the line.
        if (comma == std::string::npos || comma + 1 >= line.size() || line.compare(comma + 1, 3, "N/A") == 0)
            continue;
        // The line "video,1.240000" becomes 'v' and 1.24: the first letter is enough to tell
        // picture from sound.
        order.emplace_back(line[0], std::stod(line.substr(comma + 1)));
    }
    return order;
}

std::vector<float> DecodeAudio(const std::string& path, int rate, int channels)
{
    const std::string bytes = RunTool(kFfmpeg, {"-hide_banner", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac",
                                                std::to_string(channels), "-ar", std::to_string(rate), "-f", "f32le", "-"});
    // The division drops an incomplete sample at the end, and a failed run gives an empty list.
    // The bytes are little-endian floats copied as they are, so the host must be little-endian
    // too.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double DecodedSeconds(const std::string& path)
{
    // The samples of both channels are counted, hence the 2: 960000 samples are 10 s.
    return static_cast<double>(DecodeAudio(path, 48000, 2).size()) / (2 * 48000.0);
}

std::vector<double> Envelope(const std::vector<float>& samples, int channels, int channel, int window)
{
    std::vector<double> levels;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Only whole windows count, and a shorter rest at the end is dropped: 480000 frames in windows
    // of 96000 give five levels. The window must be above zero, or start would never advance.
    for (size_t start = 0; start + static_cast<size_t>(window) <= frames; start += static_cast<size_t>(window))
    {
        double sum = 0.0;
        for (size_t k = start; k < start + static_cast<size_t>(window); ++k)
        {
            const double v = samples[k * static_cast<size_t>(channels) + static_cast<size_t>(channel)];
            sum += v * v;
        }
        levels.push_back(std::sqrt(sum / window));
    }
    return levels;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    // A single pair has no spread to compare, so it counts as uncorrelated.
    if (n < 2)
        return 0.0;
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // A constant sequence has no variance, and the test returns 0 in place of a division by zero.
    // For {1, 2, 3} and {2, 4, 6} the sums are 4, 2 and 8, and 4 / sqrt(16) = 1: a difference in
    // gain alone does not lower the result.
    return saa <= 0.0 || sbb <= 0.0 ? 0.0 : sab / std::sqrt(saa * sbb);
}
