#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/SCommandController.h"
#include "app/commands/concerns/SQVRCommandCurator.h"
#include "app/commands/concerns/SQVRCommandEdits.h"
#include "app/commands/concerns/SQVRCommandExport.h"
#include "app/commands/concerns/SQVRCommandHitFiles.h"
#include "app/commands/concerns/SQVRCommandMarkers.h"
#include "app/commands/concerns/SQVRCommandRazors.h"
#include "app/commands/concerns/SQVRCommandSelection.h"
#include "app/commands/concerns/SQVRCommandSettings.h"
#include "app/commands/concerns/SQVRCommandTiming.h"
#include "app/commands/concerns/SQVRCommandTracks.h"
#include "app/commands/concerns/SQVRCommandVideo.h"
#include "app/commands/concerns/SQVRCommandVolume.h"
#include "app/controllers/eTimelineItemSetHeight.h"
#include "app/snap/SSnapMgr.h"
#include "project/export/SExportSettings.h"
#include "sequence/markers/SElementMarker.h"

class SFileSpec;
class SParamBase;
class SQVRCommandServices;
class SQVRProjectController;
class SQVRViewController;
class SStringPak;
class SUndoAction;
class SUndoStep;

/**
    The command set of a timeline document. Every editing command is one undo step: a snapshot
    of the root track taken with change messages suspended, the edit, and the step stored only
    when the edit changed something, after which the sound files no element uses any more are
    closed. An insertion that fails after it changed the model (a consumed placeholder, a new
    empty track) is put back from its snapshot, so a failed insertion leaves no trace.

    Undo-step names are keys of the class's string pack. Each command opens its step as an
    SUndoStep, which stores it on Commit and drops it when the command leaves without one.

    The class is the door of the command set: the commands live in the classes of their
    concerns (app/commands/concerns: edits, element settings, razors, markers, hit files,
    volume, timing control, selection, tracks, export, the reference video, the Curator), its bases, each member written and described once
    there and called on the controller. Its own are the insertions, the playhead, undo and
    redo, and the element edits that override the base's operations with their undo step.
    Main thread only.
*/
class SQVRCommandController : public SCommandController,
                              public SQVRCommandEdits,
                              public SQVRCommandSettings,
                              public SQVRCommandRazors,
                              public SQVRCommandMarkers,
                              public SQVRCommandHitFiles,
                              public SQVRCommandVolume,
                              public SQVRCommandTiming,
                              public SQVRCommandSelection,
                              public SQVRCommandTracks,
                              public SQVRCommandExport,
                              public SQVRCommandVideo,
                              public SQVRCommandCurator
{
public:
    /** The shortest overlap two elements crossfade over. */
    static constexpr double kMinRecommendedCrossfadeLength = 0.2;

    /** The application's services the commands use: none (a document outside the application) or one outliving the controller. */
    explicit SQVRCommandController(SQVRCommandServices* services = nullptr);
    ~SQVRCommandController() override;

    /** The owner as the product's project controller, or null. */
    SQVRProjectController* GetQVROwner() const;

    // ----- the undo bracket -----

    /** The undo-step name of the key in the class's pack (the key itself when missing). */
    SString GetUndoName(const char* key) const;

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

    // ----- deselection and view -----

    void DeselectAllElements();
    void DeselectAllMarkers() const;
    void DeselectAllMixes();
    void DeselectAllVolumePoints();

    /** Scrolls the lanes so the time shows: through the view controller. */
    void BringPtIntoView(const STime& time) const override;
    /** Brings the selection into view through the view controller. */
    void BringSelectionIntoView() const;

    // ----- the base's element edits, each one undo step kept when the edit changed something -----

    bool SetBeginningOnElement(SElementBase* element, bool on) override;
    bool SetEndingOnElement(SElementBase* element, bool on) override;
    bool SetLoopableOnElement(SElementBase* element, bool on) override;
    /** The track plays that version of the cue; auditioned from a stopped transport. */
    bool SetVariationOnElement(SSeqElementSmart& element, long index) override;
    bool ElementExtendLeft(const SElementPtr& element, const STime& offset) override;
    bool ElementExtendRight(const SElementPtr& element, const STime& offset) override;
    bool SlideElements(SSeqTrackBase* track, const STime& offset) override;
    bool SlideSelectedElements(const STime& offset) override;
    /** Always one step, whatever the cue made of the request. */
    bool SetSectionOnElement(SSeqElementSmart& element, const SString& section) override;
    /** On a group track only, after the tell-once warning when asked. */
    bool SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn) override;

    // ----- names more than one base gives -----

    using SCommandController::DeleteTrack;
    using SQVRCommandTracks::DeleteTrack;
    using SCommandController::SelectAll;
    using SQVRCommandSelection::SelectAll;
    using SCommandController::SelectAllElements;
    using SQVRCommandSelection::SelectAllElements;
    /** The base forms: no step of their own, for callers that hold one. */
    using SCommandController::SetMixLayer;
    using SQVRCommandSettings::SetMixLayer;
    using SQVRCommandEdits::RemoveMarker;
    using SQVRCommandMarkers::RemoveMarker;

    // ----- the playhead, go to, loop, undo and redo -----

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
    /**
        Asks for the project start offset (SJuceProjectSettingsDlg) and applies a new one (no
        undo step); offset gets it. The offset may not pass the earliest element or marker,
        which would leave them before the timeline's start.
    */
    bool OnProjectSettings(STime& offset) const;

    // ----- export constants -----

    /** The usage word of the audio track that holds the reference video's sound. */
    static constexpr unsigned long kVideoSoundUsage = 0x1000002;
    /** The folder under the company's folder in the user's Documents where a video's sound goes. */
    static constexpr const char16_t* ksVideoAudioFolder = u"Cuesmith Pro";

    // ----- developer tests -----

    /** The numbers a developer test may have: 0 to kLastCommandTest. */
    static constexpr long kLastCommandTest = 4;
    /**
        A developer's test of the command set. Test 1 logs the layer volume mix at the playhead
        of the first selected element's track (an empty mix without a selected element on a
        track) and answers that mix; the other numbers do nothing and answer none.
    */
    std::optional<SLayerMix> DoCommandTest(long testNumber);

private:
    friend class SQVRCommandConcern;
    friend class SUndoStep;

    // ----- the undo bracket, opened and closed only by SUndoStep -----

    /** A snapshot of the master track named for the Edit menu, taken with change messages suspended. */
    std::shared_ptr<SUndoAction> PrepareProjectUndo(const SString& name) const;
    /** PrepareProjectUndo for a change of the reference video: the step also keeps the project's video of now. */
    std::shared_ptr<SUndoAction> PrepareVideoUndo(const SString& name) const;
    /** Stores the step and closes the sound files that no element uses any more. */
    bool PostProjectUndo(std::shared_ptr<SUndoAction>& action);

    /** What every insertion shares after its base insertion succeeded or failed. */
    bool FinishInsertion(SUndoStep& step, bool inserted);

    std::unique_ptr<SStringPak> m_pStrings;
    SQVRCommandServices* m_pServices;
    /** While an insertion runs whose base calls a virtual insertion: that one takes no step of its own. */
    bool m_bInserting = false;

    // ----- the playhead -----

    /** The view controller of the owning document, or null. */
    SQVRViewController* GetViewController() const;
};
