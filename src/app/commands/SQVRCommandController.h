#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/commands/SCommandController.h"
#include "app/controllers/eTimelineItemSetHeight.h"
#include "app/snap/SSnapMgr.h"
#include "project/export/SExportSettings.h"
#include "sequence/markers/SElementMarker.h"

class SBitFlags;
class SFileSpec;
class SHitFileInfo;
class SParam;
class SParamBase;
class SParamTrackBase;
class SParticle;
class SQVRCommandEdits;
class SQVRCommandExport;
class SQVRCommandHitFiles;
class SQVRCommandMarkers;
class SQVRCommandRazors;
class SQVRCommandSelection;
class SQVRCommandSettings;
class SQVRCommandTracks;
class SQVRCommandVolume;
class SQVRProjectController;
class SQVRViewController;
class SSeqElementFile;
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

    The class is the façade of the command set: the commands live in objects of their
    concerns (app/commands/concerns: edits, element settings, razors, markers, hit files,
    volume, selection, tracks, export), which it owns and forwards to; insertions, the
    playhead, undo and redo are its own. Main thread only.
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
    /** PrepareProjectUndo for a change of the reference video: the step also keeps the project's video of now. */
    std::shared_ptr<SUndoAction> PrepareVideoUndo(const SString& name) const;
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

    // ----- element settings, slides, fades, particles and mixes (each one undo step) -----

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

    void SetClipStartOnFileBlock(SSeqElementFile* element, const STime& time);
    void SetClipEndOnFileBlock(SSeqElementFile* element, const STime& time);
    /** Always one step. */
    void SetCrossfadePoint(SSeqElementFile* element, const STime& time);
    /** Always one step. */
    void SetCrossfadeLength(SSeqElementFile* element, const STime& length);
    void SetLeftFade(SElementBase* element, const STime& length);
    void SetRightFade(SElementBase* element, const STime& length);

    /** A particle of the element dragged to the element time; auditioned even while playing. */
    void SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                       const SBitFlags& keys);
    /** A particle of the element clicked; auditioned even while playing. */
    void ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys);

    bool SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn) override;
    /** The point moved to the time (element time); nothing for a null point or one off its track. */
    void SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time);
    void SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length);
    void SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration);
    /** The layer mix stored in the point as one step; false for a null point or one off its track. */
    bool SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber, const SLayerMix& mix,
                     bool custom);
    /** The base forms: no step of their own, for callers that hold one. */
    using SCommandController::SetMixLayer;
    /** Detaches each point from its track, inside the caller's step; true when any went. */
    bool RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points);
    /** Makes the point its track's only selected one, clearing the other points of its kind first. */
    void SelectParamBase(const std::shared_ptr<SParamBase>& point, bool selected);
    /** SelectParamBase, then no element, marker or volume point stays selected. */
    void SelectMix(const std::shared_ptr<SParamBase>& point, bool selected);
    /** Brings the search panel forward and hands the start and length to the Curator. */
    void SetCuratorStartAndLength(const STime& start, const STime& length) const;
    /**
        Plays the place just edited when "auto_audition" is on: from 2 s before the start and,
        from a stopped transport with an end, up to 2 s after the end. False when nothing plays.
    */
    bool AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const;

    // ----- smart extend, razors, in and out points, placeholders, Curator -----

    bool IsEnabledSmartExtend();
    /** Every selected element that can, out to its next snap point or by the default length. Always one step. */
    bool SmartExtend();
    bool IsEnabledSmartRazor();
    /** Every selected element that can is cut into its parts. Always one step. */
    bool SmartRazor();
    bool IsEnabledRazorAtPlayhead();
    /** Cuts every selected element under the playhead; a step when any was cut. */
    bool RazorAtPlayhead();
    /** Cuts the element at the time; a step when it was cut. */
    bool RazorElementAtTime(const SElementPtr& element, const STime& time);
    bool IsEnabledSetInPoint();
    /** On each selected element's track the element under the playhead starts there, selected. */
    bool SetInPoint();
    bool IsEnabledSetOutPoint() { return IsEnabledSetInPoint(); }
    /** On each selected element's track the element under the playhead ends there, selected. */
    bool SetOutPoint();
    bool IsEnabledAddPlaceHolder();
    /** An empty assembled cue named "Placeholder" at the playhead, alone selected. */
    bool AddPlaceHolder();
    /** One selected assembled cue whose sound file names a library cue. */
    bool IsEnabledShowInCurator();
    /** Shows the selected element's cue in the Curator; nothing without a cue. Not undoable. */
    bool ShowInCurator();

    // ----- markers -----

    /**
        Installed by the view: whether a marker may be added at the time, that is no marker's
        flag in the marker lane covers it (so the answer follows the zoom).
    */
    void SetMarkerPlaceTest(std::function<bool(const STime&)> test);
    /** True where no marker's flag covers the playhead; true without a marker lane. */
    bool IsEnabledAddMarkerAtPlayhead() const;
    bool AddMarkerAtPlayhead(SElementMarker::eMarkerType type);
    /** Always one step; the new marker is the only selection. */
    bool AddMarker(const STime& time, SElementMarker::eMarkerType type);
    bool RemoveMarker(const SElementPtr& marker);
    bool IsEnabledRenameMarker();
    /** Every selected marker takes the name; a step when any name changed. */
    bool RenameMarker(const SString& name);
    bool RenameMarker(const SElementPtr& marker, const SString& name);
    /** The selected markers slide together; a step when any is selected. */
    bool MoveMarkersBy(const STime& offset);
    bool MoveMarker(const SElementPtr& marker, const STime& time);
    bool ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type);
    /** The marker alone selected, or no marker selected; elements and points deselected in any case. */
    void SelectMarker(const SElementPtr& marker, bool selected);
    void AddToSelectionMarker(const SElementPtr& marker, bool selected);
    void ToggleSelectionMarker(const SElementPtr& marker);

    // ----- hit files -----

    /** The default hit at the playhead, on the first selected group or audio track (or the hit track). */
    bool AddHitFileAtPlayhead();
    /** Whether any hit file is installed. */
    bool IsEnabledAddHitFileAtPlayhead();
    /**
        The hit of the set and file (an empty or unknown set the default set, an unknown file the
        set's default file) with its anchor at the time, at full volume; false when no hit is installed.
    */
    bool InsertHitFile(const SString& setName, const SString& fileName, const STime& time, SSeqTrack* track);
    /**
        One step "Add Hit": the hit with its anchor at the time on the track, or on the hit track
        (made at index 1 when missing) for no track or a group track. A hit that cannot be placed
        leaves no trace.
    */
    virtual bool InsertHitFile(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume);
    /** Replaces the first selected element's hit by the hit of the set and file. */
    bool ChangeSelectedHitFile(const SString& setName, const SString& fileName);
    bool CycleHitFileForSelectedElement();
    /** Replaces a hit element's hit by the next hit file after its own. */
    bool CycleHitFileForElement(const SElementPtr& element);
    /**
        One step "Change Hit": the new hit's anchor lands where the old one's was, at the old
        volume. False for an element that is no hit on a sequence track, for the same file, and
        when the new hit cannot be placed (the old hit then stays).
    */
    bool ChangeHitFileForElement(SElementPtr element, const SHitFileInfo& entry);
    /** The element's block volume, one step when it changed. */
    bool SetHitFileVolume(const SElementPtr& element, float volume);
    /** Exactly one element is selected and it is a hit. */
    bool IsEnabledHitFileChangeableForSelectedElement();

    // ----- volume points, parameter navigation and the mix razor -----

    /** Removes the volume points of every selected group or audio track; always one step. */
    bool ClearVolumeTrack();
    /** Some group or audio track is selected and none of them is locked. */
    bool IsEnabledClearVolumeTrack() const;
    /** A new selected point on the volume track, the value clamped; always one step; auditions when stopped. */
    bool AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value);
    /** The new point (value clamped), selected alone; null when the track has a point there or is none. No step. */
    std::shared_ptr<SParam> AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time, float value);
    /**
        Moves the point to the time and sets its value (clamped); one step when either changed,
        then an audition when stopped. A point is never moved onto another point's place.
    */
    bool SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value);
    /** Makes the point the only selected volume point; elements, markers and mix points lose their selection. */
    void SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected);
    /** Toggles a point at the playhead on the volume track of the one selected group or audio track. */
    bool InsertVolumeAtPlayhead();
    bool IsEnabledInsertVolumeAtPlayhead() const;
    /** Toggles a mix change point at the playhead in the mix track of the selected mix point or assembled cue. */
    bool RazorMixAtPlayhead();
    bool IsEnabledRazorMixAtPlayhead();
    /** Removes the point at the playhead or makes one there: one step when it toggled; nothing on a locked track. */
    bool ToggleParamBaseAtPlayhead(SParamTrackBase* track);
    /** Selects the point before (after) the playhead and moves the playhead to it, unless playing. */
    void MoveToPreviousParam();
    void MoveToNextParam();
    bool IsEnabledMoveToPreviousParam() const;
    bool IsEnabledMoveToNextParam() const;
    void MoveToPreviousParamBase(SParamTrackBase* track);
    void MoveToNextParamBase(SParamTrackBase* track);
    /** The selected element when it is the only one and an assembled cue; null otherwise. */
    SSeqElementSmart* GetSelectedSmartElement() const;
    void SetTimingControl(bool on);
    bool IsTimingControlOn() const;
    bool IsTimingControlAllowed() const;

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
    /**
        Asks for the project start offset (SJuceProjectSettingsDlg) and applies a new one (no
        undo step); offset gets it. The offset may not pass the earliest element or marker,
        which would leave them before the timeline's start.
    */
    bool OnProjectSettings(STime& offset) const;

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
    /**
        The file becomes the project's reference video, starting at the project's offset, with
        its markers: one undo step, after the old video's sound track has gone (not undoably, as
        its file closes). False, and nothing changed (the player back on the video it had), when
        the player cannot open the file; true without a step (only the sound track gone) for the video it has.
    */
    bool SetReferenceVideo(const SFileSpec& video);
    /** The project loses its reference video and its markers (one undo step) and the video's sound track (not undoably); false without one. */
    bool RemoveReferenceVideo();
    /**
        The player's reading of the reference video becomes the project's video information
        (file, range and volume, and the markers made from them; with all three null the
        information is cleared): one undo step. False, with no step and nothing changed, when the
        project already holds it.
    */
    bool SetVideoInfo(const SFileSpec* video, const SRangeTime* range, const float* volume);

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

    /** What every insertion shares after its base insertion succeeded or failed. */
    bool FinishInsertion(SUndoStep& step, bool inserted);

    std::unique_ptr<SStringPak> m_pStrings;
    /** While an insertion runs whose base calls a virtual insertion: that one takes no step of its own. */
    bool m_bInserting = false;

    // ----- the concerns -----

    std::unique_ptr<SQVRCommandEdits> m_pEdits;
    std::unique_ptr<SQVRCommandSettings> m_pSettings;
    std::unique_ptr<SQVRCommandRazors> m_pRazors;
    std::unique_ptr<SQVRCommandMarkers> m_pMarkers;
    std::unique_ptr<SQVRCommandHitFiles> m_pHitFiles;
    std::unique_ptr<SQVRCommandVolume> m_pVolume;
    std::unique_ptr<SQVRCommandSelection> m_pSelection;
    std::unique_ptr<SQVRCommandTracks> m_pTracks;
    std::unique_ptr<SQVRCommandExport> m_pExport;

    // ----- the playhead -----

    /** One frame at the current frame rate (30 per second when none is chosen). */
    static STime FrameLength();
    /** The view controller of the owning document, or null. */
    SQVRViewController* GetViewController() const;
};
