#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/commands/SCommandController.h"
#include "app/snap/SSnapMgr.h"
#include "project/export/SExportSettings.h"

class SFileSpec;
class SQVRProjectController;
class SStringPak;
class SUndoAction;

/**
    The command set of a timeline document. Every editing command is one undo step: a snapshot
    of the root track taken with change messages suspended, the edit, and the step stored only
    when the edit changed something, after which the sound files no element uses any more are
    closed. An insertion that fails after it changed the model (a consumed placeholder, a new
    empty track) is put back from its snapshot, so a failed insertion leaves no trace.

    Undo-step names are keys of the class's string pack. Main thread only.
*/
class SQVRCommandController : public SCommandController
{
public:
    /** The shortest overlap two elements crossfade over. */
    static constexpr double kMinRecommendedCrossfadeLength = 0.2;

    SQVRCommandController();
    ~SQVRCommandController() override;

    /** The owner as the product's project controller, or null. */
    SQVRProjectController* GetQVROwner() const;

    // ----- the undo bracket -----

    /** The undo-step name of the key in the class's pack (the key itself when missing). */
    SString GetUndoName(const char* key) const;
    /** A snapshot of the master track named for the Edit menu, taken with change messages suspended. */
    std::shared_ptr<SUndoAction> PrepareProjectUndo(const SString& name) const;
    /** Stores the step and closes the sound files that no element uses any more. */
    bool PostProjectUndo(std::shared_ptr<SUndoAction>& action);

    // ----- undoable insertions -----

    bool InsertCue(SCueInfo& cue, const SStretchSettings& stretch, bool toStart, SSeqTrack* track, const STime& time,
                   const STime& length, bool noLocate, SSeqTrack* position, SSoundFileFlags flags) override;
    bool InsertSoundFile(SSoundFile& file, bool toStart, SSeqTrack** track, const STime& time, const STime& length,
                         bool noLocate, SSeqTrack* position) override;
    bool InsertSoundFiles(std::vector<SSoundFile*>& files, bool toStart, SSeqTrack* track, const STime& time,
                          const STime& length, bool noLocate, SSeqTrack* position) override;
    bool InsertTrack(SSeqTrack* source, SSeqTrack* target, bool move, const STime& time, bool fitFileLength,
                     bool noLocate, SSeqTrack* position, bool layered) override;
    bool InsertAndCutTrackElemIntoTrack(SSeqTrack* from, SSeqTrack* target, SSeqTrack* position, const STime& time,
                                        bool cut) override;
    /** The view's drop of a sound file at the time, at the file's own length. */
    bool InsertSoundFile(SSoundFile* file, SSeqTrackBase* track, const STime& time);

    /** Adds the bin's usage to the sound file of every element of the track. */
    void SetSoundFilesUsageApp(SSeqTrack* track);

    // ----- drop validity -----

    bool IsValidInsertElements(SSeqTrack* source, SSeqTrack* target, bool exact) const;
    bool IsValidInsertElements(SCueInfo* cue, SSeqTrack* target) const;
    bool IsValidInsertElements(SSoundFile* file, SSeqTrack* target) const;

    // ----- recommended lengths -----

    /** Up to the next "Music Out" marker, else the next snap point, else the default length. */
    STime GetRecommendedElementLength(const STime& start, const STime& length) const override;
    using SCommandController::GetRecommendedElementLength;
    /** The snap point an element ending at the time would extend to. */
    std::optional<SSnapItem> GetNextTrackBaseSnapPoint(const STime& time, unsigned long track) const;
    /** Tells the Curator search the start (the playhead for "no time") and the length to offer. */
    void BroadcastCuratorStartAndLength(const STime& time) const;

    // ----- clipboard, deletion, duplication, gaps and crossfades (each one undo step) -----

    bool IsEnabledCopy();
    bool IsEnabledCut() { return IsEnabledCopy(); }
    /** The selected elements of the first one's track into the application's clipboard; with cut, out of the track. */
    void Copy(bool cut);
    bool Cut();
    bool IsEnabledPaste();
    /** The clipboard at the playhead: the insertion's step with the paste's step on top. */
    bool Paste();
    bool IsEnabledDeleteElement();
    /** One kind of selection: volume points, else elements, else markers, else mix points. */
    bool DeleteElement();
    bool RemoveVolumePoint();
    bool RemoveMarker();
    bool RemoveMix();
    bool IsEnabledRippleDelete();
    /** Removes the selection and closes up behind it; the layers of a layered cue lose the same span. */
    bool RippleDelete();
    bool IsEnabledDuplicate();
    /** A copy of the selected element right after it. */
    bool Duplicate();
    bool IsEnabledTrackDuplicate();
    /** A copy of every selected group or audio track next to it, named with the next ".n". */
    bool DuplicateTrack();
    bool IsEnabledCloseGaps();
    bool CloseGaps();
    bool IsEnabledCrossfade();
    /** Fades the earlier of two overlapping elements out and the later in over their overlap. */
    bool Crossfade();
    /** 0 no selected group or audio track locked, 1 some, 2 all. */
    int GetTracksLockState() const;
    /** The name a copy of a track with the name gets. */
    static SString DuplicateTrackName(const SString& name);

    // ----- deselection -----

    void DeselectAllElements();
    void DeselectAllMarkers() const;
    void DeselectAllMixes();
    void DeselectAllVolumePoints();

    /** Scrolls the lanes so the time shows: through the view controller. */
    void BringPtIntoView(const STime& time) const override;
    /** Brings the selection into view through the view controller. */
    void BringSelectionIntoView() const;

    // ----- export, report and a video's sound -----

    /** The usage word of the audio track that holds the reference video's sound. */
    static constexpr unsigned long kVideoSoundUsage = 0x1000002;
    /** The folder under the company's folder in the user's Documents where a video's sound goes. */
    static constexpr const char16_t* ksVideoAudioFolder = u"Cuesmith Pro";

    /** Anything to export: the latest element end lies after 0. */
    bool IsEnabledExport() const;
    /** Stops playback, records the operation and the flag (no dialog) in the application's settings, exports. */
    bool Export(ExportOperation operation, bool flag);
    bool IsEnabledExportCutVideo() const { return IsEnabledExport(); }
    void ExportCutVideo(ExportOperation operation, bool flag);
    bool IsEnabledReport() const { return IsEnabledExport(); }
    /** The cue-sheet report of the project, titled. */
    bool OnReport(const SString& title);

    /**
        The video's sound extracted into an AIFF file and placed at 0 on a new locked track at the
        top (usage kVideoSoundUsage). Without the location question the file goes into the
        Documents folder's ksVideoAudioFolder under the project's name (an untitled project's:
        `title`, else the video's, made unique there), with the question whether an existing
        file is used or overwritten; otherwise the save panel names it. A file is replaced only
        once the new sound is complete. Not undoable.
    */
    bool ImportVideosAudioIntoCurrentProject(const SFileSpec& video, const SString& title = SString());
    /** The file a video's sound goes into without the save panel; invalid when the folder cannot be made. */
    SFileSpec VideoAudioDestination(const SFileSpec& video, const SString& title) const;
    /** Removes the first track of the video's sound under the master track and closes its file; true. */
    bool removeVideoSoundFile();

private:
    /** The two elements a crossfade joins, the earlier first; false unless exactly two on two tracks. */
    bool CrossfadePair(SElementPtr& first, SElementPtr& second);
    /** What every insertion shares after its base insertion succeeded or failed. */
    bool FinishInsertion(std::shared_ptr<SUndoAction>& action, bool inserted);
    /** Puts the model back from the step's snapshot. */
    void RollBack(std::shared_ptr<SUndoAction>& action);

    std::unique_ptr<SStringPak> m_pStrings;
    /** While an insertion runs whose base calls a virtual insertion: that one takes no step of its own. */
    bool m_bInserting = false;
};
