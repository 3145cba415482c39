/*
 * Streams an Ogg Vorbis file through libvorbisfile into a WAV file, one block at a time.
 * DecodeFile writes a header with placeholder sizes, then loops: ov_read fills a block,
 * FrameConverter makes it stereo at the output rate, and fwrite appends it. After the last block
 * the header gets its real sizes, the stream is closed and the replacement is committed, in that
 * order; every earlier return skips the commit. OGG_Decompress_Helper wraps the progress box
 * around this.
 */
#include "media/ogg/SOggCodec.h"

#include <unistd.h>

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/text/SText.h"

namespace
{
constexpr int kReadBytes = 8192;
constexpr int kChannelsOut = 2;
constexpr int kBytesPerFrameOut = kChannelsOut * 2;
// The largest data chunk a RIFF file can describe.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Clears the decoder on every way out; the files stay ours (the callbacks never close them).
struct DecoderGuard
{
    OggVorbis_File* decoder;
    ~DecoderGuard() { ov_clear(decoder); }
};

void PutLE16(unsigned char* at, uint16_t v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void PutLE32(unsigned char* at, uint32_t v)
{
    PutLE16(at, static_cast<uint16_t>(v));
    PutLE16(at + 2, static_cast<uint16_t>(v >> 16));
}

void FillHeader(unsigned char header[SOggCodec::kHeaderSize], long rate, uint32_t riffSize, uint32_t dataSize)
{
    std::memcpy(header, "RIFF", 4);
    PutLE32(header + 4, riffSize);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLE32(header + 16, 16);
    PutLE16(header + 20, 1); // PCM
    PutLE16(header + 22, kChannelsOut);
    PutLE32(header + 24, static_cast<uint32_t>(rate));
    // Bytes per second, at 4 bytes a frame: 44100 * 4 = 176400.
    PutLE32(header + 28, static_cast<uint32_t>(rate) * kBytesPerFrameOut);
    PutLE16(header + 32, kBytesPerFrameOut);
    PutLE16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLE32(header + 40, dataSize);
}

int16_t LE16(const char* at)
{
    // Each byte passes through unsigned char first, since a negative char would sign-extend over
    // the upper byte. FE FF becomes 0xFFFE, which is -2.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(at[0]) |
                                                      static_cast<unsigned char>(at[1]) << 8));
}

void AppendLE16(std::vector<char>& out, int16_t v)
{
    out.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xFF));
    out.push_back(static_cast<char>(static_cast<uint16_t>(v) >> 8));
}

/**
    Turns decoded frames into the frames written: mono becomes stereo, and the rate is halved
    (each pair of frames averaged, channel by channel, rounded toward zero) or doubled (each
    frame twice). A frame left over from halving an odd count waits for the next read, so pairs
    never straddle reads unevenly.
*/
class FrameConverter
{
public:
    FrameConverter(int channels, double ratio) : m_Channels(channels), m_Ratio(ratio) {}

    void Convert(const char* decoded, long frames, std::vector<char>& out)
    {
        out.clear();
        for (long f = 0; f < frames; ++f)
        {
            const char* frame = decoded + f * m_Channels * 2;
            const int16_t left = LE16(frame);
            const int16_t right = m_Channels == 1 ? left : LE16(frame + 2);
            if (m_Ratio == 0.5)
            {
                // When halving, every other frame is only stored, and the next one completes the
                // pair. Left samples 10, 13, 20 write (10 + 13) / 2 = 11 and hold 20 for the next
                // call; a frame still held when the stream ends is not written.
                if (!m_bHeld)
                {
                    m_Held[0] = left;
                    m_Held[1] = right;
                    m_bHeld = true;
                    continue;
                }
                m_bHeld = false;
                // The sum is formed in int, so two 16-bit samples cannot overflow it; -3 and 0
                // average to -1.
                AppendLE16(out, static_cast<int16_t>((m_Held[0] + left) / 2));
                AppendLE16(out, static_cast<int16_t>((m_Held[1] + right) / 2));
                continue;
            }
            const int copies = m_Ratio == 2.0 ? 2 : 1;
            for (int c = 0; c < copies; ++c)
            {
                AppendLE16(out, left);
                AppendLE16(out, right);
            }
        }
    }

private:
    int m_Channels;
    double m_Ratio;
    int m_Held[2] = {0, 0};
    bool m_bHeld = false;
};

size_t ReadSource(void* to, size_t size, size_t count, void* file)
{
    return std::fread(to, size, count, static_cast<std::FILE*>(file));
}

int SeekSource(void* file, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}

long TellSource(void* file)
{
    return static_cast<long>(ftello(static_cast<std::FILE*>(file)));
}
} // namespace

int16_t SOggCodec::WritePrelimHeader(std::FILE* file, long rate)
{
    unsigned char header[kHeaderSize];
    FillHeader(header, rate, kPlaceholderRiffSize, kPlaceholderDataSize);
    return std::fwrite(header, 1, sizeof header, file) == sizeof header ? kNoErr : kWriteErr;
}

int16_t SOggCodec::RewriteHeader(std::FILE* file, long rate, uint32_t dataBytes)
{
    unsigned char header[kHeaderSize];
    // The RIFF size leaves out the first 8 header bytes, so it is 44 - 8 = 36 plus the data: 1000
    // data bytes give 1036. The sum fits 32 bits only while dataBytes stays within kMaxDataBytes,
    // which DecodeFile checks before each write.
    FillHeader(header, rate, dataBytes + 36, dataBytes);
    // The position ends up just behind the header, so the data must be complete before this call.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return kWriteErr;
    return std::fwrite(header, 1, sizeof header, file) == sizeof header ? kNoErr : kWriteErr;
}

int16_t SOggCodec::OGG_Decompress_Helper(int quality, const SFileSpec& source, const SFileSpec& destination,
                                         SProgressBoxBase* box)
{
    if (box == nullptr)
        box = s_pProgBox;
    if (box != nullptr)
    {
        const auto strings = SText::Get()->GetStringPak(__FILE__);
        box->SetTaskMessage(strings->GetString("TEXT_SAVING") + destination.GetFileName());
        box->SetCanCancel(true);
        box->Begin();
    }
    const int16_t result = DecodeFile(quality, source, destination, box);
    // No file type or creator codes to set on this platform: WAV files are known by content.
    if (box != nullptr)
        box->Finish();
    return result;
}

int16_t SOggCodec::DecodeFile(int quality, const SFileSpec& source, const SFileSpec& destination, SProgressBoxBase* box)
{
    if (box != nullptr)
        box->SetMaximumValue(100);
    const File in(source.IsLocal() ? std::fopen(source.GetNativePath().c_str(), "rb") : nullptr);
    if (!in)
        return kFileNotFound;
    // Declared before the output stream, so on an early return the stream is closed first and the
    // uncommitted replacement is destroyed after it.
    SReplacementFile replacement(destination);
    if (!replacement.GetTemporary().IsValid())
        return kFileNotFound;
    // Written through the temporary's own descriptor, never by reopening its name.
    const int descriptor = replacement.GetDescriptor() >= 0 ? ::dup(replacement.GetDescriptor()) : -1;
    // The stream owns a duplicate, so closing it leaves the descriptor held by the replacement
    // open.
    File out(descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr);
    // fdopen takes the descriptor over only when it succeeds; after a failure it has to be closed
    // here.
    if (!out && descriptor >= 0)
        ::close(descriptor);
    if (!out)
        return kFileNotFound;

    OggVorbis_File decoder;
    const ov_callbacks callbacks = {ReadSource, SeekSource, nullptr, TellSource};
    if (ov_open_callbacks(in.get(), &decoder, nullptr, 0, callbacks) < 0)
        return kNotOggVorbis;
    // Set up only once the open has succeeded, because libvorbisfile cleans up after a failed open
    // itself. Being declared after the input file, it clears the decoder before that file is
    // closed.
    const DecoderGuard guard{&decoder};

    const vorbis_info* info = ov_info(&decoder, 0);
    if (info == nullptr)
        return kNotOggVorbis;
    if (info->channels < 1 || info->channels > kChannelsOut)
        return kDecodeErr;
    const long inputRate = info->rate;
    // The length of the first logical stream, the only one the loop accepts. Without seeking it is
    // -1, and then no percentage is shown, though Cancel still works.
    const ogg_int64_t total = ov_seekable(&decoder) ? ov_pcm_total(&decoder, 0) : -1;
    long outputRate = inputRate;
    // Only these two rates are converted into each other; a 48000 Hz file keeps its rate whatever
    // the quality asks for.
    if (inputRate == 44100 || inputRate == 22050)
    {
        if (quality == eOutputQuality44k)
            outputRate = 44100;
        else if (quality == eOutputQuality22k)
            outputRate = 22050;
    }
    // Comes out as exactly 0.5, 1.0 or 2.0 (22050 / 44100 = 0.5), so the converter can compare it
    // with ==.
    const double ratio = static_cast<double>(outputRate) / static_cast<double>(inputRate);

    if (const int16_t error = WritePrelimHeader(out.get(), outputRate); error != kNoErr)
        return error;

    FrameConverter converter(info->channels, ratio);
    std::vector<char> decoded(kReadBytes);
    std::vector<char> converted;
    uint64_t dataBytes = 0;
    ogg_int64_t decodedFrames = 0;
    long shown = 0;
    while (true)
    {
        int stream = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, the form LE16
        // reads. A call may return fewer bytes than asked for, and only 0 means the end.
        const long got = ov_read(&decoder, decoded.data(), kReadBytes, 0, 2, 1, &stream);
        if (got == 0)
            break;
        // A second logical stream (a chained file) may have another rate or channel count.
        if (got < 0 || stream != 0)
            return kDecodeErr;
        const long frames = got / (info->channels * 2);
        converter.Convert(decoded.data(), frames, converted);
        if (dataBytes + converted.size() > kMaxDataBytes)
            return kWriteErr;
        // The block is empty when halving has merely held back a single frame.
        if (!converted.empty() && std::fwrite(converted.data(), 1, converted.size(), out.get()) != converted.size())
            return kWriteErr;
        dataBytes += converted.size();
        decodedFrames += frames;
        if (box != nullptr)
        {
            if (total > 0)
            {
                const long percent = static_cast<long>(static_cast<double>(decodedFrames) / static_cast<double>(total) * 100.0);
                if (percent > shown)
                {
                    shown = percent;
                    box->SetCurrentValue(percent);
                }
            }
            if (box->IsCancelled())
                return kUserCancelled;
        }
    }

    if (const int16_t error = RewriteHeader(out.get(), outputRate, static_cast<uint32_t>(dataBytes)); error != kNoErr)
        return error;
    // Closing flushes what is still buffered, so a full disk may show up only here, and it must be
    // known before the commit. The release keeps the unique_ptr from closing the stream a second
    // time.
    if (std::fclose(out.release()) != 0)
        return kWriteErr;
    return replacement.Commit() == 0 ? kNoErr : kWriteErr;
}
