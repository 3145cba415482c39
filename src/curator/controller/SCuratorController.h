#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/controllers/SScratchProject.h"
#include "app/shell/SDragDropContainer.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/kelo/STapTempo.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "library/database/eQueryCueType.h"
#include "library/records/SCueInfo.h"
#include "library/search/SCuratorSupport.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "ui/controls/SMenuItemInfo.h"

class SBitFlags;
class SCommandController;
class SCuratorNotification;
class SCuratorSearchHistoryMgr;
class SCuratorSearchState;
class SCueTextSearch;
class SFileSpec;
class SMarkerInfo;
class SMixParam;
class SProjectController;
class SSeqElementSmart;
class SSeqTrack;
class SSoundStretchDlgBase;
struct SCuratorShowStruct;
struct SResult;
struct SRunModeInfo;

/**
    Curator: one library cue auditioned before it goes into a project. The controller keeps a
    private project (a scratch project with a project controller of its own) holding exactly
    one element, the current cue, arranged by the assembly engine to the chosen length.
    Length, variation, mood and mix re-arrange that element through the private project's
    command controller; playing plays the private project; inserting hands its track to the
    current document by message 11. It also keeps the search state with its history, the tap
    tempo and the cue's tempo versions, opens projects handed to Curator by host editors and
    lists the private project's markers for them.

    It tells its owner (the search panel) what happened through an SCuratorNotification
    target. While it lives it is the store preview's source of the Curator's project. Main
    thread only.
*/
class SCuratorController : public SProjectMessageListener, public SStorePreviewSource
{
public:
    /** Answers of OpenDocument in the result record. */
    static constexpr long kResultComplexProject = 15;
    static constexpr long kResultNoSourceFile = 16;
    /** The share of the element's length that counts as played to the end for the jukebox. */
    static constexpr double kJukeboxEndShare = 0.98;
    /** The tempo the tap averager starts from and the tapped tempo before any tap. */
    static constexpr float kTapSeedTempo = 100.0f;
    static constexpr long kInitialTappedTempo = 120;
    /** The menu values of the Tempo submenu. */
    enum eStretchMenuValue : long
    {
        kStretchSeparator = -1,
        kStretchNewTempo = 1,
        kStretchDeleteTempo = 2,
        kStretchDeleteCueTempos = 3,
        kStretchDeleteAllTempos = 4,
        kStretchOriginal = 10,
        kStretchFirstVersion = 11
    };

    /**
        Makes the dialog that asks for a new tempo; the default makes the real dialog. Tests
        put one of their own in its place.
    */
    using StretchDialogMaker = std::function<std::unique_ptr<SSoundStretchDlgBase>()>;

    SCuratorController();
    ~SCuratorController() override;
    SCuratorController(const SCuratorController&) = delete;
    SCuratorController& operator=(const SCuratorController&) = delete;

    /** The target told of every change (not owned; null for none). */
    void SetNotificationTarget(SCuratorNotification* target) { m_pTarget = target; }
    SCuratorNotification* GetNotificationTarget() const { return m_pTarget; }

    // ----- the cue and its element -----

    /** Loads the cue at the length; true without a rebuild when it is the current cue. */
    virtual bool SetCueInfo(const SCueInfo& cue, const STime& length);
    /** Builds the element of the current cue with the settings; eitherKind reuses an open copy of the cue. */
    virtual bool InsertCueCurator(const SStretchSettings& settings, const STime& length, bool eitherKind);
    const SCueInfo& GetCueInfo() const { return m_Cue; }
    /** A cue is set and an element exists. */
    bool IsCreated() const;
    /** The element when a cue is set and it is an assembled cue; else null. */
    SSeqElementSmart* GetSmartElement() const;
    bool IsLengthChangeable() const { return GetSmartElement() != nullptr; }
    /** An assembled cue whose length differs from the length by more than 1e-5 s. */
    bool IsLengthChangeable(const STime& length) const;
    bool IsPlayable() const;
    /** An assembled element with a valid arrangement. */
    bool IsExportEnabled() const;
    bool IsReportEnabled() const;
    /** The cue may be inserted or opened into the bin: a cue is set and the user owns it. */
    bool IsInsertOpenEnabled() const;
    STime GetLength() const;
    /** The first point of the assembled element's layer-mix track; null without one. */
    SMixParam* GetMixParam() const;
    /** The mix can be adjusted (Adjust Mix, the moods): the cue can be exported and its mix point offers moods. */
    bool IsAdjustMixEnabled() const;
    /** The assembled element's track: the private project's first group or audio track. */
    SSeqTrack* GetMainSmartElemTrack() const;
    SProjectData* GetProjectData() { return &m_Scratch.GetProject(); }
    SProjectController* GetProjectController() override { return m_Scratch.GetController(); }
    const SElementPtr& GetElement() const { return m_pElement; }

    // ----- preview settings -----

    virtual void SetLength(const STime& length);
    virtual bool SetVariation(long index);
    virtual bool SetVariationUsingBlockNumber(long block);
    virtual void SetMixInfo(unsigned long index);
    virtual void SetCustomMixInfo(const SLayerMix& mix);
    virtual void SetLooping(bool on);
    /** The length the search panel previews and searches at; a cue it shows is loaded at it. */
    const STime& GetTargetLength() const { return m_TargetLength; }
    void SetTargetLength(const STime& length) { m_TargetLength = length; }
    /** The custom mix last made in the mix dialog, which choosing the custom mood again puts back. */
    const SLayerMix& GetCustomMix() const { return m_CustomMix; }
    void KeepCustomMix(const SLayerMix& mix) { m_CustomMix = mix; }
    bool GetLooping() const { return m_bLooping; }
    float GetVolume() const;
    /** Between 0.98 and 1.02 (exclusive) the volume is exactly 1. */
    void SetVolume(float volume);
    void GetMeter(long channel, float* level, float* peak) const;

    // ----- playing -----

    virtual bool IsPlaying() const { return m_bPlaying; }
    virtual void StartPlaying();
    virtual void StopPlaying();
    /** Tells the target PlayStopped when playing, then stops. */
    void StopPlayAndNotify();
    virtual float GetPlayPos() const;
    virtual STime GetPlayTime() const;
    virtual void LocatePlayPos(float fraction);
    virtual void SetPreviewWithTimeline(bool on);
    bool GetPreviewWithTimeline() const { return m_bPreviewWithTimeline; }
    void SetJukeboxMode(bool on);
    bool GetJukeboxMode() const { return m_bJukebox; }
    /** A pending restart, the sound engine's work, the end of playback and the jukebox; every 50 ms. */
    virtual void OnPeriodicalAction();
    /** Where the preview stands in the timeline it is for (messages 21 and the tempo search). */
    const STime& GetPreviewOffset() const { return m_PreviewOffset; }
    /** Kept by the application controller whenever the active project changes. */
    void SetTimelineProjectActive(bool active) { m_bTimelineProjectActive = active; }
    bool IsReplayRequested() const { return m_bReplayRequested; }
    bool IsResumeAfterChange() const { return m_bResumeAfterChange; }
    bool IsRestartPending() const { return m_bRestartPending; }
    int GetSelfMoveCount() const { return m_iSelfMove; }

    // ----- insert, drag, export -----

    /** Stops, then sends the main track with the time as message 11 (the main window inserts it). */
    void InsertIntoTimeline(const STime& at);
    /** Opens the element's cue into the bin at the element's stretch; true on success. */
    bool OpenSoundFile();
    /** The drag payload of the main track (kind 2, flag set, the cue id); null without a track. */
    SDragDropContainer::Ptr GetDragDropContainer(juce::Component* window);
    /** Starts dragging the main track from the component, also into the program's other windows. */
    bool StartDrag(juce::Component& source);
    SExportSettings* GetExportSettings();
    /**
        Exports the cue with the controller's settings and the operation; the embedded project
        places the cue at the start (the time the host will put the file at).
    */
    bool Export(ExportOperation operation, const STime& start = STime(0.0));
    /** Exports with every field of the given settings (its result record reports the outcome). */
    bool Export(SExportSettings& settings, const STime& start = STime(0.0));
    void ResetExportSettings();
    /** The cue-sheet report of the private project; nothing in application mode 4. */
    bool Report(const SString& text);

    // ----- projects from host editors -----

    /**
        Opens a project into the private project. True for one cue with its source file (and
        for a project without elements). False with result code 15 for more than one cue (the
        caller opens a timeline document instead), with code 16 for a lone element without a
        source file (after "ERR_CANT_OPEN_PROJECT"), and false when the file cannot be opened.
    */
    bool OpenDocument(const SFileSpec& file, const SBitFlags& flags, const SRunModeInfo* runMode, SResult* result);
    /** The markers of the private project for a host, placeholders paired with their " end" markers. */
    void GetMarkerInfo(std::vector<SMarkerInfo>& out) const;
    SString GetExternalProjectName() const;
    /** The target's TrackChanged, so that the search panel re-evaluates its actions. */
    void NotifyPluginAvailability();
    /** Carries out a show-in-Curator request (message 22 or the Curator dialog). */
    void ShowInCurator(const SCuratorShowStruct& request);

    // ----- searches (the library manager queries; the controller keeps the state) -----

    bool GetCues(const std::list<long>& scopes, eQueryCueType first, long firstValue, eQueryCueType second,
                 long secondValue);
    bool GetCuesFromString(const SString& text, const std::list<long>& scopes);
    /** The current result of the state (owned by it); reading it clears the restored flag. */
    const std::list<long>* GetCueSubList() const;
    bool GetSearch1Values(eQueryCueType first, std::vector<std::pair<SString, long>>& values) const;
    bool GetSearch2Values(eQueryCueType first, long firstValue, eQueryCueType second,
                          std::vector<std::pair<SString, long>>& values) const;
    SCuratorSupport& GetSearchState() { return *m_pSearch; }
    const SCuratorSupport& GetSearchState() const { return *m_pSearch; }
    SCuratorSearchHistoryMgr& GetSearchHistory() { return *m_pHistory; }
    /** The state's restored flag: set by every search and history step, cleared by GetCueSubList. */
    bool IsSearchRestored() const { return m_pSearch->m_bRestored; }
    void SaveSearch();
    bool PreviousSearch();
    bool NextSearch();

    // ----- the search panel's state: every change of an SCuratorSearchState is made here -----

    void SetSearchText(SCuratorSearchState& state, const SString& text) const;
    void SetSearchScopes(SCuratorSearchState& state, const std::list<long>& scopes) const;
    /** The first filter's (first) or the second's category, or its value. */
    void SetSearchCategory(SCuratorSearchState& state, bool first, long category) const;
    void SetSearchValue(SCuratorSearchState& state, bool first, long value) const;
    /** Favourites and release-date filters become library filters (a cue shown from elsewhere). */
    void WidenSearchCategories(SCuratorSearchState& state) const;
    /** The whole scope's cues: what the first value list is made from. */
    bool QueryBase(const SCuratorSearchState& state);
    /** The first filter's cues: what the second value list is made from. */
    bool QueryFirstLevel(const SCuratorSearchState& state);
    /** The search the state describes: by its text when it has one, else by both filters; counted in the state. */
    bool Search(SCuratorSearchState& state);
    /**
        The search the state describes when it is a text search, started in two parts and
        counted in the state: its first `count` cues found now and made the current result
        (null, and nothing run, without a text). When the answer's FindFirst part was not the
        whole result, TakeTextSearch makes the whole result current once it is found; until
        then the current result is partial, and so is every history entry saved from it.
    */
    std::shared_ptr<SCueTextSearch> StartTextSearch(SCuratorSearchState& state, size_t count, bool& whole);
    /**
        True when the current result holds only the first cues of a text search whose whole
        result has not been taken: one still coming, or an entry saved while it was.
    */
    bool IsSearchPartial() const;
    /**
        The text search of a partial current result (an entry restored from the history) run
        again, as StartTextSearch runs it; its whole result, taken, completes the entries saved
        from the first run too. Null, and nothing run, when the current result is not partial.
    */
    std::shared_ptr<SCueTextSearch> StartTextSearchAgain(SCuratorSearchState& state, size_t count, bool& whole);
    /**
        The whole result of the text search this controller started last becomes the current
        result, and the result of every history entry saved while that search was partial.
    */
    void TakeTextSearch(const SCueTextSearch& search);
    /** A step back or forward through the history; the state takes the entry's scopes, filters and text. */
    bool PreviousSearch(SCuratorSearchState& state);
    bool NextSearch(SCuratorSearchState& state);

    // ----- tempo -----

    /** One tap; true when four intervals were counted and a new tempo is ready. */
    bool TapButtonPressed();
    long GetTappedTempo() const { return m_lTappedTempo; }
    SString GetTapTempoSearchString() const;
    /** "T low-high, Tap = tempo" for a tempo above 0, else empty. */
    static SString GetTempoSearchString(long tempo);
    void SelectSearchUsingTempo(float tempo, const STime& start, const STime& length);

    // ----- tempo versions -----

    void GetStretchMenuItems(std::vector<SMenuItemInfo>& items);
    bool PerformStretchAction(long value, const STime& length);
    long GetStretchValueInUse() const { return m_lStretchInUse; }
    void SetStretchDialogMaker(StretchDialogMaker maker) { m_StretchDialogMaker = std::move(maker); }

    // ----- messages -----

    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* position) override;
    bool OnLibrariesChanged(const SBitFlags& flags) override;
    bool OnFramerateChanged() override;
    bool OnCuratorStartAndLength(const STime* start, const STime* length) override;
    bool OnShowInCurator(const SCuratorShowStruct* request) override;
    bool OnAppModeChange() override;
    bool OnCartChanged() override;
    bool OnLoginChanged() override;

protected:
    // The preview's state, which the product's controller keeps as well while it previews in the timeline.
    int m_iSelfMove = 0;
    bool m_bReplayRequested = false;
    bool m_bPlaying = false;
    bool m_bPreviewWithTimeline = false;
    bool m_bResumeAfterChange = false;
    bool m_bRestartPending = false;

    bool IsOwnProject(const SProjectController* controller) const { return m_Scratch.IsOwn(controller); }
    SCommandController* Command() const;
    /** Delivers the broadcast messages that wait. */
    static void DeliverWaiting();
    /** A restart asked for while the cue changed: the target hears PlayStarted, and it plays. */
    void RunPendingRestart();
    /** Playback reached its end: the jukebox plays the cue again when asked to, else moves to the next cue. */
    void ContinueJukebox();

private:
    /** The export shared by both entries: no-dialog off, the start as the embed offset for this export only. */
    bool ExportWithSettings(const STime& start);
    void ReleaseElement();
    /** A variation change of the element through the command controller; a stopped preview goes back to its start. */
    bool ChangeVariation(const std::function<bool(SCommandController&, SSeqElementSmart&)>& change);
    /** Copies a history entry's state into the live state. */
    void RestoreSearch(const SCuratorSupport& state);
    /** StartTextSearch's work, the current result partial under the number while not whole. */
    std::shared_ptr<SCueTextSearch> StartTextSearch(SCuratorSearchState& state, size_t count, bool& whole,
                                                    unsigned long number);
    /** The element's track usage for the cue: group for a layered cue, audio for a single-layer one. */
    bool IsMainTrackUsage(const SSeqTrackBase& track) const;

    SScratchProject m_Scratch;
    std::unique_ptr<SExportSettings> m_pExportSettings;
    SCueInfo m_Cue;
    SElementPtr m_pElement;
    bool m_bJukebox = false;
    bool m_bLooping = false;
    bool m_bTimelineProjectActive = false;
    STapTempo m_TapTempo;
    long m_lTappedTempo = kInitialTappedTempo;
    STime m_PreviewOffset{0.0};
    STime m_TargetLength{30.0};
    SLayerMix m_CustomMix;
    SCuratorNotification* m_pTarget = nullptr;
    std::unique_ptr<SCuratorSupport> m_pSearch;
    std::unique_ptr<SCuratorSearchHistoryMgr> m_pHistory;
    /** The number of the text searches started in two parts: the last one's number. */
    unsigned long m_ulTextSearches = 0;
    std::map<long, SStretchSettings> m_StretchVersions;
    long m_lStretchInUse = kStretchOriginal;
    StretchDialogMaker m_StretchDialogMaker;
    SStorePreviewSource* m_pPreviousPreviewSource = nullptr;
};
