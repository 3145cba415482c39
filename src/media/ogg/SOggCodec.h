#pragma once
// Ogg Vorbis files bought in the store become 16-bit WAV files before they join the library.

#include <cstdint>
#include <cstdio>

class SFileSpec;
class SProgressBoxBase;

/**
    Decodes an Ogg Vorbis file into a 16-bit stereo PCM WAV file with libvorbisfile, halving or
    doubling the sample rate when the library wants another of 44100 and 22050 Hz. The WAV
    header is written first with placeholder sizes and completed at the end, so a file of any
    length is written in one pass; the file is written under a temporary name beside the
    destination and takes the destination's place only when it is complete, so a failed or
    cancelled decode leaves the destination as it was.

    Runs on the caller's thread; the progress box, when there is one, shows the percentage
    decoded and can cancel.
*/
class SOggCodec
{
public:
    /** The rate of the WAV file: 22050 Hz, 44100 Hz, or (any other value) the file's own. */
    enum eOutputQuality : int
    {
        eOutputQuality22k = 1,
        eOutputQuality44k = 2,
        eOutputQualityNative = 3,
    };

    /** The codes of decoding. */
    enum eError : int16_t
    {
        kNoErr = 0,
        kWriteErr = -20,       ///< a write failed
        kFileNotFound = -43,   ///< a file could not be opened
        kUserCancelled = -128,
        kDecodeErr = -208,     ///< a decoding error, a second logical stream, or more than two channels
        kNotOggVorbis = -223,
    };

    /** The WAV header's size and its placeholder sizes, rewritten once the length is known. */
    static constexpr long kHeaderSize = 44;
    static constexpr uint32_t kPlaceholderRiffSize = 0x7FFFFFF7;
    static constexpr uint32_t kPlaceholderDataSize = 0x7FFFFFD3;

    /**
        The progress box the decoder reports to when its caller gives none (the update window
        registers its own); null for none.
    */
    inline static SProgressBoxBase* s_pProgBox = nullptr;

    /**
        Decodes the source into the destination. With a box (the one given, else s_pProgBox):
        its task message becomes this module's "TEXT_SAVING" followed by the destination's file
        name, it offers Cancel and begins, and it finishes at the end whatever the result.
    */
    static int16_t OGG_Decompress_Helper(int quality, const SFileSpec& source, const SFileSpec& destination,
                                         SProgressBoxBase* box);

    /**
        Decodes without opening or finishing the box (DecodeFile sets its maximum to 100 and
        reports the percentage). 0 on success, else one of the error codes.
    */
    static int16_t DecodeFile(int quality, const SFileSpec& source, const SFileSpec& destination, SProgressBoxBase* box);

    /** Writes the header with placeholder sizes at the current position; 0 or kWriteErr. */
    static int16_t WritePrelimHeader(std::FILE* file, long rate);
    /** Writes the header with the sizes of the data at the start of the file; 0 or kWriteErr. */
    static int16_t RewriteHeader(std::FILE* file, long rate, uint32_t dataBytes);
};
