#pragma once

#include <cstdint>

#include "engine/export/CExportRenderer.h"

class SFileSpec;
class SProgressBoxBase;

/** Where an engine stands when it exports: frames at the session rate. */
struct CExportRange
{
    std::uint64_t leftEdgeFrame = 0; ///< the project's left-edge offset
    std::uint64_t startFrame = 0;    ///< where the owner located the engine: the range start
    std::uint64_t lengthFrames = 0;  ///< the range length (the engine's project length)
};

/**
    The sound engine's export writers: one per export kind, each turning the request of one
    export into an offline render and waiting for it behind a progress box that can cancel it.

    | kind | writer                           | render | first frame  |
    | 1    | exportFullSoundtrack             | mix    | left edge    |
    | 3    | exportCurrentSelection           | mix    | range start  |
    | 4    | exportTracksIntoFiles            | tracks | left edge    |
    | 5    | exportLayersIntoFiles            | layers | left edge    |
    | 6    | exportSelectedBlocksIntoFiles    | mix    | range start  |

    Every kind renders at the rate of the quality index, in the chosen file type and depth; the
    last frame is the range start plus the range length. Results: 0 done, -47 the target
    cannot be replaced, -50 bad request (a kind without a writer, or the render did not start),
    -128 cancelled, any other value the render's error code.
*/
class CExportWriters
{
public:
    static constexpr short kDone = 0;
    static constexpr short kCannotReplace = -47;
    static constexpr short kBadRequest = -50;
    static constexpr short kCancelled = -128;

    /** The renderer must outlive the writers. */
    CExportWriters(CExportRenderer& renderer, const CExportRange& range);

    /** Checks that an existing target can be replaced (-47 otherwise), then runs the writer of
        the options' export type; -50 for a type without one. */
    short exportFile(const SFileSpec& target, const CExportOptions& options);

    short exportFullSoundtrack(const juce::String& path, const CExportOptions& options);
    short exportCurrentSelection(const juce::String& path, const CExportOptions& options);
    short exportTracksIntoFiles(const juce::String& path, const CExportOptions& options);
    short exportLayersIntoFiles(const juce::String& path, const CExportOptions& options);
    short exportSelectedBlocksIntoFiles(const juce::String& path, const CExportOptions& options);

    /** The render request of an export kind (see the table); false for a kind without a writer. */
    bool makeRequest(long exportType, const juce::String& path, const CExportOptions& options,
                     CExportRequest& request) const;

    /** Whether a file of this path may be replaced: it does not exist, or it is a writable file
        in a writable folder. */
    static bool canReplace(const SFileSpec& target);

private:
    short runRender(long exportType, const juce::String& path, const CExportOptions& options);

    CExportRenderer& m_Renderer;
    CExportRange m_Range;
};
