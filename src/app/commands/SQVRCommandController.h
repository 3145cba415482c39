#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/SCommandController.h"
#include "app/commands/SCommandDialogs.h"
#include "app/controllers/eTimelineItemSetHeight.h"
#include "app/snap/SSnapMgr.h"

class SQVRProjectController;
class SQVRViewController;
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

    // ----- selection, nudges, the playhead, go to, loop, undo and project settings -----

    using SCommandController::SelectAll;
    using SCommandController::SelectAllElements;
    /** Every element of every group, audio and mix track; tracks keep their state. */
    void SelectAll();
    bool IsEnabledDeselectAll() const;
    /** On each track, everything after its first selected element joins the selection. */
    void SelectToEnd();
    bool IsEnabledSelectToEnd() const;
    /** A change of the element's state makes it the whole element selection; no change keeps a multiple one. */
    void SelectElement(const SElementPtr& element, bool selected);
    void AddToSelectionElement(const SElementPtr& element, bool selected);
    void ToggleSelectionElement(const SElementPtr& element);
    /** Every element of the track joins the selection. */
    void SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track);
    /** Only the track's elements are selected. */
    void SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track);

    bool IsNudgeEnabled() const;
    bool NudgeBackFrame();
    bool NudgeForwardFrame();
    /** A whole second back (the menu's name notwithstanding). */
    bool NudgeBackHalfSecond();
    bool NudgeForwardHalfSecond();
    /**
        Moves the selected elements, else the selected markers, else the selected volume points
        by the offset, never before time 0; one undo step.
    */
    bool NudgeElements(const STime& offset);

    bool MovePlayheadBackFrame() const;
    bool MovePlayheadForwardFrame() const;
    bool MovePlayheadBackHalfSecond() const;
    bool MovePlayheadForwardHalfSecond() const;
    /** To the next snap point, else 10 s on. */
    bool MovePlayheadForwardSkip() const;
    /** To the snap point behind (during playback past one just left), else 0. */
    bool MovePlayheadBackSkip() const;
    bool IsEnabledGotoStart() const { return true; }
    bool IsEnabledGotoEnd() const { return true; }
    /** Asks for a time and moves the playhead there. */
    bool GotoTime() const;

    bool IsLoopPlayback() const;
    void ToggleLoopPlayback() const;
    /** The step undone inside message 31's bracket (1, then 0). */
    bool Undo();
    bool Redo();
    bool IsEnabledUndo(SString* menuText) const;
    bool IsEnabledRedo(SString* menuText) const;
    bool IsEnabledProjectSettings() const { return true; }
    /** Asks for the project start offset and applies a new one (no undo step); offset gets it. */
    bool OnProjectSettings(STime& offset) const;

    /** Makes the Go To dialog; empty (the default) answers every request as cancelled. */
    using GoToDialogMaker = std::function<std::unique_ptr<SGoToDialog>()>;
    using ProjectSettingsDialogMaker = std::function<std::unique_ptr<SProjectSettingsDialog>()>;
    static void SetGoToDialogMaker(GoToDialogMaker maker);
    static void SetProjectSettingsDialogMaker(ProjectSettingsDialogMaker maker);

    // ----- tracks -----

    using SCommandController::DeleteTrack;
    /** A new audio track after the selected one (a layer's group), else at the end. */
    bool AddTrack();
    /** The first selected group or audio track, unsoloed first; the next track is selected. */
    bool DeleteTrack();
    bool RenameTrack(const SString& name);
    /** Enables every selected group or audio track, or disables them all when all were enabled. */
    bool EnableTracks();
    bool SoloTracks();
    bool LockTracks();
    bool SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled);
    bool SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo);
    bool SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    /** Moves the track after the target (or first when after is false); always one step. */
    bool MoveTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                   bool after);
    bool IsEnabledDeleteTrack() const;
    bool IsEnabledRenameTrack() const;
    bool IsEnabledEnableTracks() const;
    bool IsEnabledSoloTracks() const;
    bool IsEnabledLockTracks() const;
    bool IsEnabledSizeTrack() const;
    bool IsEnabledExpandSubTracks() const;
    /** Locking deselects the track's elements (a group's with its layers'); true when the flag changed. */
    bool SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    bool SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected);
    void UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    void UnselectAllTracks();
    /** 0 no selected group or audio track enabled, 1 some, 2 all. */
    int GetTracksEnableState() const;
    int GetTracksSoloState() const;
    /** Expands the selected groups' layers unless some are expanded, which collapses them. */
    void ExpandSubTracks();
    long GetSubTracksExpandState() const;
    /** Enlarges the selected tracks unless all are, which shrinks them. */
    void SizeTrack();
    long GetTrackSizeState() const;
    void SetTrackHeight(eTimelineItemSetHeight type);
    eTimelineItemSetHeight GetTrackHeight() const;
    /** Whether a group or audio track other than this one has a selected element. */
    bool DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const;

private:
    /** The two elements a crossfade joins, the earlier first; false unless exactly two on two tracks. */
    bool CrossfadePair(SElementPtr& first, SElementPtr& second);
    /** What every insertion shares after its base insertion succeeded or failed. */
    bool FinishInsertion(std::shared_ptr<SUndoAction>& action, bool inserted);
    /** Puts the model back from the step's snapshot. */
    void RollBack(std::shared_ptr<SUndoAction>& action);

    std::unique_ptr<SStringPak> m_pStrings;
    /** While an insertion runs: whether the base changed the model. */
    bool m_bInserting = false;

    // ----- selection, nudges, the playhead and tracks -----

    /** One frame at the current frame rate (30 per second when none is chosen). */
    static STime FrameLength();
    /** Deselects markers, mix points and volume points. */
    void DeselectOtherKinds();
    /** The view controller of the owning document, or null. */
    SQVRViewController* GetViewController() const;
};
