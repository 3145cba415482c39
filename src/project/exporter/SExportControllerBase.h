#pragma once

#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/types/SBitFlags.h"
#include "project/export/SExportMarkers.h"

class SExportEngineFactory;
class SExportSettings;
class SSequenceExportList;
class SProjectData;
class SSeqTrack;
class SStringPak;
struct SResult;
struct SRunModeInfo;

/**
    The export of one project: it asks for the target (the export dialog and a save or folder
    panel, unless the export runs without dialogs), cuts the work into a list of ranges,
    renders each range through a sound engine made for that range alone, and then adds the
    project and the beat markers to each written file as the settings ask.

    Exports run on the main thread inside the call; the writers keep the interface alive
    through the progress box. The toolkit's subclass shows the dialogs and panels.
*/
class SExportControllerBase
{
public:
    /** Export results besides 0 and the writers' codes. */
    static constexpr short kErrRangeInverted = 23;
    static constexpr short kErrInvalidTarget = 24;
    static constexpr short kErrCannotReplace = -47;
    static constexpr short kErrBadRequest = -50;
    static constexpr short kErrCancelled = -128;

    /** The engines come from the factory given, else from the installed one. */
    explicit SExportControllerBase(SProjectData* project, std::shared_ptr<SExportEngineFactory> engines = nullptr);
    virtual ~SExportControllerBase();
    SExportControllerBase(const SExportControllerBase&) = delete;
    SExportControllerBase& operator=(const SExportControllerBase&) = delete;

    /**
        The export entry: operation 4 runs without dialogs and always writes the full
        soundtrack to the record's target; otherwise the export dialog asks first (Cancel
        ends here, changing nothing) and the export type decides. Returns whether the export
        wrote what it was asked to; a cancelled dialog or panel gives false.
    */
    virtual bool Export(SExportSettings& settings, bool showMarkerOptions);

    /** The whole soundtrack, from the left-edge offset to the latest element end, as one file. */
    bool ExportFullSoundTrack(SExportSettings& settings);
    /** The selected audio elements (and what their group's layers play under them) as one file. */
    bool ExportCurrentSelection(SExportSettings& settings);
    /**
        Export types 4 (each track), 5 (each layer) and 6 (each selected block) into a folder
        the user chooses: one file per range, names made distinct within the export. False
        when the panel was cancelled or a render failed (files written before it stay).
    */
    bool ExportIntoMultiFile(SExportSettings& settings);
    /** Fills the list with the ranges of export type 4, 5 or 6; the number of ranges. */
    long ExportBuildSegmentList(SSequenceExportList& list, long exportType, SExportSettings& settings);
    /**
        The cut-video-to-music export: after its dialog, the music (all of it, or the selected
        blocks under export type 3) rendered from a copy whose assembled cues have timing
        control on, into a WAV or AIFF file the user names, followed by the dialog's markers.
        With the Avid target nothing is rendered. Failures are shown with the tag "exMV".
    */
    virtual void ExportCutVideo(SExportSettings& settings);
    /**
        One file per audio element that does not lie on a layer track, named after the
        element, into a folder the user chooses; a name already taken gets "(N)".
    */
    virtual void ExportTimeline(SExportSettings& settings);
    long ExportBuildTimelineList(SSequenceExportList& list, SExportSettings& settings);
    /** The export dialog's words for what the settings would export. */
    SString ExportInfoString(SExportSettings& settings);

    /** The picture with the soundtrack: added with the video tools; false until then. */
    virtual bool ExportSoundtrackAndVideo(SExportSettings& settings);

    /**
        Renders one range of the track (none: the root) into the target through a new sound
        engine. 23 for a range that ends before it starts (also stored in the result record),
        -47 when an existing target cannot be replaced, -50 when no engine can be made, else
        the engine's result. The file is rendered under a temporary name beside the target and
        gets the project and the markers that go inside it there; only the finished file
        replaces an existing target, so no interruption leaves a half-written file under the
        target's name.
    */
    short ExportRange(SBitFlags flags, SRangeTime range, SFileSpec& target, SSeqTrack* track, SExportSettings& settings);

    void AddToExportedFilesList(const SFileSpec& file) { m_ExportedFiles.push_back(file); }
    const std::vector<SFileSpec>& GetExportedFiles() const { return m_ExportedFiles; }

    /** Does nothing on this platform; 0. */
    virtual short ExportMuxedToDirectShow(const SFileSpec& video, const SFileSpec& audio, const SFileSpec& target);

    // ----- what follows a written file -----

    /**
        The beat markers of the track (none: the root) for the settings' marker kind, from a
        copy of the track whose assembled cues have timing control on, spaced 0.1 s apart.
        With the time range a file was rendered from, the times are the file's own (counted
        from the range's start) and markers outside the range are left out; without one they
        are the project's.
    */
    void GetMarkerExportData(const SSeqTrack* track, const SExportSettings& settings, SExportMarkerSet& markers,
                             const SRangeTime* fileRange = nullptr) const;
    bool EmbedXMPMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                         const SRangeTime* fileRange = nullptr);
    bool EmbedChunkMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                           const SRangeTime* fileRange = nullptr);
    bool ExportMarkersToFCPXXML(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                                const SRangeTime* fileRange = nullptr);
    bool ExportMarkersToAvid(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                             const SRangeTime* fileRange = nullptr);
    /** Writes the markers of the settings' marker target (0 XMP, 1 FCPX, 2 Avid, 3 chunks). */
    bool WriteMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                      const SRangeTime* fileRange = nullptr);
    /**
        Embeds the project into the written file; with an offset above 1e-5 s, a copy of the
        project whose audio elements lie that much later and whose left edge is the offset.
        The project in memory is not changed. Returns SaveEmbeddedProj's code.
    */
    int EmbedProjectFile(const SFileSpec& file, const STime& offset, const SRunModeInfo* runMode, SResult* result);

    SProjectData* GetProject() const { return m_pProject; }
    SStringPak& GetStringPak() const { return *m_pStringPak; }

protected:
    /** The export dialog; false for Cancel. */
    virtual bool ShowExportDialog(SExportSettings& settings, bool showMarkerOptions) = 0;
    /** The cut-video dialog; false for Cancel. */
    virtual bool ShowExportCutVideoDialog(SExportSettings& settings) = 0;
    /** A folder for the files; false when none was chosen. */
    virtual bool ChooseSaveLocation(SFileSpec& folder) = 0;
    /** The save panel of a single-file export for the file type (0 WAV, 1 AIFF) on the
        suggested target, with the strict-naming prefix; an invalid spec when cancelled. */
    virtual SFileSpec ChooseSaveFile(const SFileSpec& suggested, long fileType, const SString& prefix) = 0;
    /** The movie save panel of the soundtrack-and-video export, opened on the suggested file. */
    virtual SFileSpec ChooseMovieFile(const SFileSpec& suggested) = 0;
    /** Runs after a successful export with the files it wrote. */
    virtual void ExecutePostExportActions(const SExportSettings& settings, const std::vector<SFileSpec>& files) = 0;

    /** Shows an export failure unless the run mode forbids boxes. */
    void ShowExportError(short code, const char* tag, const SRunModeInfo* runMode) const;
    /** How an export ends: a failure shows its error with the tag and returns false; success
        runs the post-export actions on the exported files and returns true. */
    bool FinishExport(short code, const char* tag, const SExportSettings& settings);

    SFileSpec m_VideoFile;
    std::vector<SFileSpec> m_ExportedFiles;
    SProjectData* m_pProject;

private:
    friend class SSequenceExportList;
    /** The suggested target of a single-file export (without extension). */
    SFileSpec SuggestedTarget(SExportSettings& settings, bool selection) const;
    /** Renders a one-range list into the target's folder; the list's result. */
    short RenderOneRange(const SRangeTime& range, SSeqTrack* track, const SFileSpec& target, SExportSettings& settings);
    /** What goes into a file rendered from the range, as the settings ask: the project and
        the markers of the targets inside the file (XMP, chunks), written through its path
        while the descriptor holds it; a step that failed is undone. 0, or the error of an undo
        that failed. */
    int AddIntoFile(const SFileSpec& file, int descriptor, SSeqTrack* track, const SRangeTime& range,
                    SExportSettings& settings);
    /** What goes beside the file once it has its name: the marker files (FCPX, Avid). */
    void AddBesideFile(const SFileSpec& file, SSeqTrack* track, const SRangeTime& range, SExportSettings& settings);
    /** Tells the user that a marker file went to another name than its own, which holds a file of the user's. */
    void ReportMarkerFileName(const SFileSpec& intended, const SFileSpec& written, const SExportSettings& settings) const;

    std::unique_ptr<SStringPak> m_pStringPak;
    std::shared_ptr<SExportEngineFactory> m_pEngines;
};
