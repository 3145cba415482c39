#pragma once

#include <cstdint>

#include "JuceHeader.h"

class SProgressBoxBase;

/** The sample format of one exported sound file. */
struct CExportFormat
{
    enum FileType : int
    {
        kWav = 0,
        kAiff = 1
    };

    int fileType = kWav;
    int bitDepth = 16;     ///< 16, 24 or 32
    bool isFloat = false;  ///< floating-point samples; only with 32 bits
    int sampleRate = 48000;

    /** 0 → 22050, 1 → 32000, 2 → 44100, 3 → 48000, 4 → 96000, anything else 48000 Hz. */
    static int sampleRateForQuality(int quality);
    /**
        The format of the export choices: AIFF for file type 1 and WAV for any other value;
        32-bit float for bit-depth choice 1 and 16-bit integers for any other value; the rate
        of the quality index.
    */
    static CExportFormat fromChoices(int quality, long bitDepthChoice, int fileType);

    bool operator==(const CExportFormat&) const = default;
};

/** What the engine's export writers read of an export's settings. */
struct CExportOptions
{
    /** 1 full soundtrack, 3 current selection, 4 each track, 5 layers, 6 selected blocks;
        2 (movie) and other values have no writer. */
    long exportType = 1;
    int quality = 3;
    long bitDepthChoice = 0;
    int fileType = CExportFormat::kAiff;
    /** The render is one step of a longer export: the full soundtrack leaves the box at 20. */
    bool renderStep = false;
    /** The caller's box, shared with its later steps; none makes the writer use its own. */
    SProgressBoxBase* progressBox = nullptr;
    /** The file's name as the user gave it, which the box names (the render may go to a
        temporary file beside it); the rendered file's own name when empty. */
    juce::String shownName;
};

/** One offline render: what to render, from where to where, into which file. */
struct CExportRequest
{
    enum RenderType : int
    {
        kRenderMix = 0,
        kRenderLayers = 1,
        kRenderTracks = 2
    };

    juce::String destination; ///< full path of the output file
    int renderType = kRenderMix;
    CExportFormat format;
    std::uint64_t startFrame = 0; ///< first session frame
    std::uint64_t stopFrame = 0;  ///< end session frame, exclusive
};
