#pragma once

#include <cstdint>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

class SProgressBoxBase;
struct SResult;
struct SRunModeInfo;

/** How an export runs. */
enum ExportOperation : std::int32_t
{
    eExportInteractive = 0, ///< the export dialog and the save panels ask
    eExportToTarget = 4     ///< to `m_TargetFile`, without any dialog or panel
};

/**
    The record that travels with one export: what to render, in which format, where to, what
    to add to the written files, and the caller's context (run mode, result record, progress
    box). The application and the Curator keep one each for their lifetime, so the dialogs
    show the previous export's choices; host links make one per export. All fields are public
    data; a copy copies every field.
*/
class SExportSettings
{
public:
    /** The rate of the written sound; the marker files use the same rate. */
    enum ExportQuality : std::int32_t
    {
        eQuality22k = 0,
        eQuality32k = 1,
        eQuality44k = 2,
        eQuality48k = 3,
        eQuality96k = 4
    };

    enum ExportFileType : std::int32_t
    {
        eFileWAV = 0,
        eFileAIFF = 1 ///< any other value is written as WAV
    };

    /** The defaults; the embed flag is the all-users preference read now. */
    SExportSettings();
    virtual ~SExportSettings();
    SExportSettings(const SExportSettings&) = default;
    SExportSettings& operator=(const SExportSettings&) = default;

    /** 22050, 32000, 44100, 48000 or 96000 Hz; 48000 for any other value. */
    static long SampleRateForQuality(long quality);
    /** "22k", "32k", "44k", "48k", "96k"; empty for any other value. */
    static SString QualityText(long quality);
    /** The beat-data mask of a marker kind: 0 → 31, 1 → 15, 2 → 7, 3 → 3, 4 or more → 1. */
    static unsigned long BeatMaskForMarkerKind(long markerKind);

    ExportOperation m_eOperation = eExportInteractive;
    /** 1 full soundtrack, 2 movie and soundtrack, 3 current selection, 4 each track into a
        file, 5 layers into separate files, 6 selected blocks into separate files. */
    long m_lExportType = 1;
    ExportQuality m_eQuality = eQuality48k;
    /** 0 16-bit integers, 1 32-bit float; any other value is written as 16-bit. */
    long m_lBitDepth = 0;
    /** Which beat markers: 0 beats, 1 strong beats, 2 blocks, 3 sections, 4 or more file edges. */
    long m_lMarkerKind = 3;
    /** 0 XMP chunk, 1 FCPX XML file, 2 Avid marker list, 3 RIFF cue and label chunks. */
    long m_lMarkerTarget = 0;
    ExportFileType m_eFileType = eFileAIFF;
    /** The render is one step of a longer export (the progress stays at 20). */
    bool m_bRenderStep = false;
    bool m_bEmbedProject = true;
    bool m_bExportMarkers = false;
    bool m_bNoDialog = false;
    /** Avid marker times as they are; when false, one hour later. */
    bool m_bMarkersFromZero = true;
    /** How much later the elements of the embedded project lie. */
    STime m_tEmbedOffset = 0.0;
    /** The target of operation 4; its folder is created by every export. */
    SFileSpec m_TargetFile;
    const SRunModeInfo* m_pRunModeInfo = nullptr; ///< not owned
    SResult* m_pResult = nullptr;                 ///< not owned
    SProgressBoxBase* m_pProgressBox = nullptr;   ///< not owned; none: each step makes its own
    /** The folder of the last written export; host links set their export folder beforehand. */
    SString m_sLastExportFolder;
    /** The name the progress box gives the file being rendered: the target's, whichever file
        the render goes to first. */
    SString m_sShownFileName;
};
