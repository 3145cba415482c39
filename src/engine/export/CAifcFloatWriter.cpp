/*
 * Writes the header, then the samples, then the header again. The first header holds a frame count
 * of 0; write appends big-endian frames behind it and counts them, and the destructor seeks back
 * to put in the final sizes. This works because the header's length does not depend on the frame
 * count, so the second one covers the first exactly.
 */
#include "engine/export/CAifcFloatWriter.h"

namespace
{
constexpr const char kCompressionName[] = "32-bit floating point";
// "AIFC" version 1 as the format's version chunk names it.
constexpr juce::uint32 kAifcVersion1 = 0xA2805140;

// The sample rate as an 80-bit IEEE extended number, as "COMM" stores it.
void writeExtended(juce::OutputStream& out, double rate)
{
    // Shifts the whole-number rate up until its top bit is set, lowering the exponent by one each
    // time. 44100 (0xAC44) takes 48 shifts, giving exponent 16398 and mantissa 0xAC44000000000000.
    // Zero has no bit to find and would loop forever, so it is stored with exponent 0.
    juce::uint64 mantissa = static_cast<juce::uint64>(rate);
    int exponent = 16383 + 63;
    if (mantissa == 0)
        exponent = 0;
    else
        while ((mantissa & 0x8000000000000000ULL) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
    out.writeShortBigEndian(static_cast<short>(exponent));
    out.writeInt64BigEndian(static_cast<juce::int64>(mantissa));
}
} // namespace

CAifcFloatWriter::CAifcFloatWriter(juce::OutputStream* stream, double rate, int channels)
    : juce::AudioFormatWriter(stream, "AIFC file", rate, static_cast<unsigned int>(channels), 32)
{
    // Makes the base class pass float samples through to write, behind int pointers, instead of
    // converting them to integers.
    usesFloatingPointData = true;
    m_HeaderStart = output->getPosition();
    writeHeader();
}

CAifcFloatWriter::~CAifcFloatWriter()
{
    // After a failed write the header keeps its count of 0. The stream is still open here, as the
    // base class deletes it afterwards.
    if (output != nullptr && !m_WriteFailed && output->setPosition(m_HeaderStart))
        writeHeader(); // now with the final sizes
}

void CAifcFloatWriter::writeHeader()
{
    juce::OutputStream& out = *output;
    const juce::uint32 nameLength = sizeof(kCompressionName) - 1;
    // The length byte and the 21 characters make 22 bytes, already even, so no padding follows.
    const juce::uint32 nameBytes = 1 + nameLength + ((1 + nameLength) % 2); // Pascal string, even length
    const juce::uint32 commSize = 22 + nameBytes;
    const juce::uint64 dataBytes = static_cast<juce::uint64>(m_FramesWritten) * numChannels * 4;
    const juce::uint32 ssndSize = static_cast<juce::uint32>(8 + dataBytes);
    // For 100 stereo frames: 800 data bytes, 808 for "SSND", 44 for "COMM", and 4 + 12 + 52 + 816
    // = 884 here.
    const juce::uint32 formSize = 4 + (8 + 4) + (8 + commSize) + (8 + ssndSize);

    out.write("FORM", 4);
    out.writeIntBigEndian(static_cast<int>(formSize));
    out.write("AIFC", 4);
    out.write("FVER", 4);
    out.writeIntBigEndian(4);
    out.writeIntBigEndian(static_cast<int>(kAifcVersion1));
    out.write("COMM", 4);
    out.writeIntBigEndian(static_cast<int>(commSize));
    out.writeShortBigEndian(static_cast<short>(numChannels));
    out.writeIntBigEndian(static_cast<int>(m_FramesWritten));
    out.writeShortBigEndian(32);
    writeExtended(out, sampleRate);
    out.write("fl32", 4);
    out.writeByte(static_cast<char>(nameLength));
    out.write(kCompressionName, nameLength);
    if ((1 + nameLength) % 2 != 0)
        out.writeByte(0);
    out.write("SSND", 4);
    out.writeIntBigEndian(static_cast<int>(ssndSize));
    out.writeIntBigEndian(0); // offset
    out.writeIntBigEndian(0); // block size
}

bool CAifcFloatWriter::write(const int** samples, int numSamples)
{
    if (numSamples <= 0)
        return true;
    const size_t bytes = static_cast<size_t>(numSamples) * numChannels * 4;
    // The block grows when needed and is reused, so calls of equal size allocate once.
    if (bytes > m_BlockSize)
    {
        m_Block.realloc(bytes);
        m_BlockSize = bytes;
    }
    auto* to = reinterpret_cast<juce::uint32*>(m_Block.getData());
    const auto** channels = reinterpret_cast<const float**>(samples);
    for (int frame = 0; frame < numSamples; ++frame)
        for (unsigned int channel = 0; channel < numChannels; ++channel)
        {
            // A channel without data is written as silence, which keeps the interleaving intact.
            const float value = channels[channel] != nullptr ? channels[channel][frame] : 0.0f;
            juce::uint32 bits;
            // Copies the bit pattern without converting the number: 1.0 is 0x3F800000 and lands in
            // the file as 3F 80 00 00.
            std::memcpy(&bits, &value, 4);
            *to++ = juce::ByteOrder::swapIfLittleEndian(bits);
        }
    if (!output->write(m_Block.getData(), bytes))
    {
        // Stays set for good: flush then reports failure, and the frames of this call are not
        // counted.
        m_WriteFailed = true;
        return false;
    }
    m_FramesWritten += numSamples;
    return true;
}

bool CAifcFloatWriter::flush()
{
    output->flush();
    return !m_WriteFailed;
}
