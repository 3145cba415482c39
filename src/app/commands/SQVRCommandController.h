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
class SQVRCommandServices;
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
    volume, selection, tracks, export), which it owns and forwards to; a forwarded member is
    described where its concern declares it. Insertions, the playhead, undo and redo are its
    own. Main thread only.
*/
class SQVRCommandController : public SCommandController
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

    // ----- clipboard, deletion, duplication, gaps and crossfades (each one undo step; SQVRCommandEdits) -----

    bool IsEnabledCopy();
    bool IsEnabledCut() { return IsEnabledCopy(); }
    void Copy(bool cut);
    bool Cut();
    bool IsEnabledPaste();
    bool Paste();
    bool IsEnabledDeleteElement();
    bool DeleteElement();
    bool RemoveVolumePoint();
    bool RemoveMarker();
    bool RemoveMix();
    bool IsEnabledRippleDelete();
    bool RippleDelete();
    bool IsEnabledDuplicate();
    bool Duplicate();
    bool IsEnabledTrackDuplicate();
    bool DuplicateTrack();
    bool IsEnabledCloseGaps();
    bool CloseGaps();
    bool IsEnabledCrossfade();
    bool Crossfade();
    int GetTracksLockState() const;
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

    // ----- element settings, slides, fades, particles and mixes (each one undo step; SQVRCommandSettings) -----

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
    void SetCrossfadePoint(SSeqElementFile* element, const STime& time);
    void SetCrossfadeLength(SSeqElementFile* element, const STime& length);
    void SetLeftFade(SElementBase* element, const STime& length);
    void SetRightFade(SElementBase* element, const STime& length);

    /** A particle of the element dragged to the element time; auditioned even while playing. */
    void SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                       const SBitFlags& keys);
    void ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys);

    bool SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn) override;
    void SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time);
    void SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length);
    void SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration);
    bool SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber, const SLayerMix& mix,
                     bool custom);
    /** The base forms: no step of their own, for callers that hold one. */
    using SCommandController::SetMixLayer;
    bool RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points);
    void SelectParamBase(const std::shared_ptr<SParamBase>& point, bool selected);
    void SelectMix(const std::shared_ptr<SParamBase>& point, bool selected);
    void SetCuratorStartAndLength(const STime& start, const STime& length) const;
    bool AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const;

    // ----- smart extend, razors, in and out points, placeholders, Curator (SQVRCommandRazors) -----

    bool IsEnabledSmartExtend();
    bool SmartExtend();
    bool IsEnabledSmartRazor();
    bool SmartRazor();
    bool IsEnabledRazorAtPlayhead();
    bool RazorAtPlayhead();
    bool RazorElementAtTime(const SElementPtr& element, const STime& time);
    bool IsEnabledSetInPoint();
    bool SetInPoint();
    bool IsEnabledSetOutPoint() { return IsEnabledSetInPoint(); }
    bool SetOutPoint();
    bool IsEnabledAddPlaceHolder();
    bool AddPlaceHolder();
    bool IsEnabledShowInCurator();
    bool ShowInCurator();

    // ----- markers (SQVRCommandMarkers) -----

    void SetMarkerPlaceTest(std::function<bool(const STime&)> test);
    bool IsEnabledAddMarkerAtPlayhead() const;
    bool AddMarkerAtPlayhead(SElementMarker::eMarkerType type);
    bool AddMarker(const STime& time, SElementMarker::eMarkerType type);
    bool RemoveMarker(const SElementPtr& marker);
    bool IsEnabledRenameMarker();
    bool RenameMarker(const SString& name);
    bool RenameMarker(const SElementPtr& marker, const SString& name);
    bool MoveMarkersBy(const STime& offset);
    bool MoveMarker(const SElementPtr& marker, const STime& time);
    bool ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type);
    void SelectMarker(const SElementPtr& marker, bool selected);
    void AddToSelectionMarker(const SElementPtr& marker, bool selected);
    void ToggleSelectionMarker(const SElementPtr& marker);

    // ----- hit files (SQVRCommandHitFiles) -----

    bool AddHitFileAtPlayhead();
    bool IsEnabledAddHitFileAtPlayhead();
    bool InsertHitFile(const SString& setName, const SString& fileName, const STime& time, SSeqTrack* track);
    /**
        One step "Add Hit": the hit with its anchor at the time on the track, or on the hit track
        (made at index 1 when missing) for no track or a group track. A hit that cannot be placed
        leaves no trace.
    */
    virtual bool InsertHitFile(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume);
    bool ChangeSelectedHitFile(const SString& setName, const SString& fileName);
    bool CycleHitFileForSelectedElement();
    bool CycleHitFileForElement(const SElementPtr& element);
    bool ChangeHitFileForElement(SElementPtr element, const SHitFileInfo& entry);
    bool SetHitFileVolume(const SElementPtr& element, float volume);
    bool IsEnabledHitFileChangeableForSelectedElement();

    // ----- volume points, parameter navigation and the mix razor (SQVRCommandVolume) -----

    bool ClearVolumeTrack();
    bool IsEnabledClearVolumeTrack() const;
    bool AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value);
    std::shared_ptr<SParam> AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time, float value);
    bool SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value);
    void SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected);
    bool InsertVolumeAtPlayhead();
    bool IsEnabledInsertVolumeAtPlayhead() const;
    bool RazorMixAtPlayhead();
    bool IsEnabledRazorMixAtPlayhead();
    bool ToggleParamBaseAtPlayhead(SParamTrackBase* track);
    void MoveToPreviousParam();
    void MoveToNextParam();
    bool IsEnabledMoveToPreviousParam() const;
    bool IsEnabledMoveToNextParam() const;
    void MoveToPreviousParamBase(SParamTrackBase* track);
    void MoveToNextParamBase(SParamTrackBase* track);
    SSeqElementSmart* GetSelectedSmartElement() const;
    void SetTimingControl(bool on);
    bool IsTimingControlOn() const;
    bool IsTimingControlAllowed() const;

    // ----- selection, nudges, the playhead, go to, loop, undo, project settings (SQVRCommandSelection; some own) -----

    using SCommandController::SelectAll;
    using SCommandController::SelectAllElements;
    void SelectAll();
    bool IsEnabledDeselectAll() const;
    void SelectToEnd();
    bool IsEnabledSelectToEnd() const;
    void SelectElement(const SElementPtr& element, bool selected);
    void AddToSelectionElement(const SElementPtr& element, bool selected);
    void ToggleSelectionElement(const SElementPtr& element);
    void SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track);

    bool IsNudgeEnabled() const;
    bool NudgeBackFrame();
    bool NudgeForwardFrame();
    bool NudgeBackHalfSecond();
    bool NudgeForwardHalfSecond();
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

    // ----- tracks (SQVRCommandTracks) -----

    using SCommandController::DeleteTrack;
    bool AddTrack();
    bool DeleteTrack();
    bool RenameTrack(const SString& name);
    bool EnableTracks();
    bool SoloTracks();
    bool LockTracks();
    bool SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled);
    bool SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo);
    bool SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    bool MoveTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                   bool after);
    bool IsEnabledDeleteTrack() const;
    bool IsEnabledRenameTrack() const;
    bool IsEnabledEnableTracks() const;
    bool IsEnabledSoloTracks() const;
    bool IsEnabledLockTracks() const;
    bool IsEnabledSizeTrack() const;
    bool IsEnabledExpandSubTracks() const;
    bool SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    bool SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected);
    void UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    void UnselectAllTracks();
    int GetTracksEnableState() const;
    int GetTracksSoloState() const;
    void ExpandSubTracks();
    long GetSubTracksExpandState() const;
    void SizeTrack();
    long GetTrackSizeState() const;
    void SetTrackHeight(eTimelineItemSetHeight type);
    eTimelineItemSetHeight GetTrackHeight() const;
    bool DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const;

    // ----- export, report and a video's sound (SQVRCommandExport) -----

    /** The usage word of the audio track that holds the reference video's sound. */
    static constexpr unsigned long kVideoSoundUsage = 0x1000002;
    /** The folder under the company's folder in the user's Documents where a video's sound goes. */
    static constexpr const char16_t* ksVideoAudioFolder = u"Cuesmith Pro";

    bool IsEnabledExport() const;
    bool Export(ExportOperation operation, bool flag);
    bool IsEnabledExportCutVideo() const { return IsEnabledExport(); }
    void ExportCutVideo(ExportOperation operation, bool flag);
    bool IsEnabledReport() const { return IsEnabledExport(); }
    bool OnReport(const SString& title);

    bool ImportVideosAudioIntoCurrentProject(const SFileSpec& video, const SString& title = SString());
    SFileSpec VideoAudioDestination(const SFileSpec& video, const SString& title) const;
    bool removeVideoSoundFile();
    bool SetReferenceVideo(const SFileSpec& video);
    bool RemoveReferenceVideo();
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

    static STime FrameLength();
    /** The view controller of the owning document, or null. */
    SQVRViewController* GetViewController() const;
};
