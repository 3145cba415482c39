#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/controllers/SScratchProject.h"
#include "app/host/SHostEditorProject.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/sound/SStretchSettings.h"
#include "curator/controller/SCuratorSearches.h"
#include "curator/controller/SCuratorTempoVersions.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "library/database/eQueryCueType.h"
#include "library/records/SCueInfo.h"
#include "library/search/SCuratorSupport.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "ui/controls/buttons/SMenuItemInfo.h"

class SBitFlags;
class SCommandController;
class SCuratorNotification;
class SMarkerInfo;
class SMixParam;
class SProjectController;
class SSeqElementSmart;
class SSeqTrack;
struct SCuratorShowStruct;
struct SResult;
struct SRunModeInfo;

/**
    Curator: one library cue auditioned before it goes into a project. The controller keeps a
    private project (a scratch project with a project controller of its own) holding exactly
    one element, the current cue, arranged by the assembly engine to the chosen length.
    Length, variation, mood and mix re-arrange that element through the private project's
    command controller; playing plays the private project; inserting hands its track to the
    current document by message 11. Its parts of their own: the searches with their state,
    history and tap tempo (SCuratorSearches), the cue's tempo versions (SCuratorTempoVersions)
    and the projects host editors hand to it with their markers (the host area's
    SHostEditorProject, told of each step through SHostEditorProjectTarget).

    It tells its owner (the search panel) what happened through an SCuratorNotification
    target. While it lives it is the store preview's source of the Curator's project. Main
    thread only.
*/
class SCuratorController : public SProjectMessageListener,
                           public SStorePreviewSource,
                           private SHostEditorProjectTarget
{
public:
    /** Answers of OpenDocument in the result record. */
    static constexpr long kResultComplexProject = SHostEditorProject::kResultComplexProject;
    static constexpr long kResultNoSourceFile = SHostEditorProject::kResultNoSourceFile;
    /** The share of the element's length that counts as played to the end for the jukebox. */
    static constexpr double kJukeboxEndShare = 0.98;
    /** How often the controller's own clock runs the periodic action, from construction on. */
    static constexpr int kClockMs = 50;
    /** The menu values of the Tempo submenu. */
    using enum SCuratorTempoVersions::eStretchMenuValue;
    using StretchDialogMaker = SCuratorTempoVersions::StretchDialogMaker;

    SCuratorController();
    ~SCuratorController() override;
    SCuratorController(const SCuratorController&) = delete;
    SCuratorController& operator=(const SCuratorController&) = delete;

    /** The target told of every change (not owned; null for none). */
    void SetNotificationTarget(SCuratorNotification* target) { m_pTarget = target; }
    SCuratorNotification* GetNotificationTarget() const { return m_pTarget; }

    // ----- the cue and its element -----

    /**
        Loads the cue at the length; true without a rebuild when it is the current cue. A preview
        that played, or the jukebox waiting for its next cue, plays the new cue from its start
        as soon as the change is delivered.
    */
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

    // ----- the target length as the user gives it -----

    /** Length changes smaller than these are ignored: a frame at 30 fps with the original length, else 1 ms. */
    static constexpr double kOriginalLengthStep = 0.0333;
    static constexpr double kLengthStep = 0.001;
    /** The shortest target length; the longest is the longest element (SProjectData::s_tMaxElementLength). */
    static constexpr double kMinimumLengthSeconds = 1.0;
    /** The least default length the preferences may hold. */
    static constexpr double kMinimumDefaultSeconds = 5.0;

    /** What a change of the target length leaves for the length field and the controls beside it. */
    struct LengthAnswer
    {
        /** The length the field shows: the target length. */
        STime m_Shown;
        /** The element was arranged to it: its variations are others now. */
        bool m_bArranged = false;
        /** "Use original length" was on and the change switched it off. */
        bool m_bOriginalLengthOff = false;
    };

    /**
        A length the user gave: a change below the step (a frame with the original length, else
        1 ms) is ignored; otherwise it is brought into 1 s to 4 hours and becomes the target
        length, an assembled cue is arranged to it (a playing preview stops for the edit and
        plays again from its start as soon as the change is delivered), and the original length
        is no longer in use.
    */
    LengthAnswer TakeTargetLength(const STime& length);
    /** A length typed into the field: nothing (0) stands for the per-user default length. */
    LengthAnswer TakeTypedLength(const STime& typed);
    /** The per-user default length, at least kMinimumDefaultSeconds (the preference raised to it); the target follows. */
    void LoadDefaultLength();
    const STime& GetDefaultLength() const { return m_DefaultLength; }
    /** The default length the preferences hold now (the loaded one without preferences). */
    STime GetUserDefaultLength() const;
    /** The target length back to the default; answers it. */
    const STime& ResetTargetLength();
    /**
        The cue about to be loaded: with the original length in use, its natural length and start
        block become the target (answered; the field shows it); else 0, the target kept.
    */
    STime TargetLengthForCue(const SCueInfo& cue, long& startBlock);
    /** A found cue that was previewed already: the length to show, the element arranged to the shown one when it differs. */
    LengthAnswer TakeShownLength(const STime& shown);
    /** Use original length switched (the preview stopped first): the cue's natural length or the default, arranged. */
    STime ToggleOriginalLength();
    bool IsUseOriginalLength() const { return m_bUseOriginalLength; }
    void SetUseOriginalLength(bool on) { m_bUseOriginalLength = on; }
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
    /**
        The sound engine's work, the end of playback and the jukebox; the controller's own clock
        runs it every kClockMs.
    */
    virtual void OnPeriodicalAction();
    /** Where the preview stands in the timeline it is for (messages 21 and the tempo search). */
    const STime& GetPreviewOffset() const { return m_PreviewOffset; }
    /** Kept by the application controller whenever the active project changes. */
    void SetTimelineProjectActive(bool active) { m_bTimelineProjectActive = active; }
    bool IsReplayRequested() const { return m_bReplayRequested; }
    /** The jukebox asked for the next cue: it plays as soon as it is loaded. */
    bool IsResumeAfterChange() const { return m_bResumeAfterChange; }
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
    /**
        The export of the previewed cue a user asks for: refused without a cue or while the
        export is off; the preview stops first, and the transport hears it, then the cue is
        exported as the interactive export does.
    */
    bool ExportPreviewedCue();
    void ResetExportSettings();
    /** The cue-sheet report of the private project; nothing in application mode 4. */
    bool Report(const SString& text);

    // ----- projects from host editors (SHostEditorProject over the private project) -----

    /** Opens a host editor's project into the private project (SHostEditorProject::Open). */
    bool OpenDocument(const SFileSpec& file, const SBitFlags& flags, const SRunModeInfo* runMode, SResult* result)
    {
        return m_HostProject.Open(file, flags, runMode, result);
    }
    void GetMarkerInfo(std::vector<SMarkerInfo>& out) const { m_HostProject.GetMarkerInfo(out); }
    SString GetExternalProjectName() const { return m_HostProject.GetExternalProjectName(); }
    /** The target's TrackChanged, so that the search panel re-evaluates its actions. */
    void NotifyPluginAvailability();
    /** Carries out a show-in-Curator request (message 22 or the Curator dialog). */
    void ShowInCurator(const SCuratorShowStruct& request);

    // ----- searches, the search panel's state and the tap tempo (SCuratorSearches) -----

    bool GetCues(const std::list<long>& scopes, eQueryCueType first, long firstValue, eQueryCueType second,
                 long secondValue)
    {
        return m_Searches.GetCues(scopes, first, firstValue, second, secondValue);
    }
    bool GetCuesFromString(const SString& text, const std::list<long>& scopes)
    {
        return m_Searches.GetCuesFromString(text, scopes);
    }
    const std::list<long>* GetCueSubList() const { return m_Searches.GetCueSubList(); }
    bool GetSearch1Values(eQueryCueType first, std::vector<std::pair<SString, long>>& values) const
    {
        return m_Searches.GetSearch1Values(first, values);
    }
    bool GetSearch2Values(eQueryCueType first, long firstValue, eQueryCueType second,
                          std::vector<std::pair<SString, long>>& values) const
    {
        return m_Searches.GetSearch2Values(first, firstValue, second, values);
    }
    SCuratorSupport& GetSearchState() { return m_Searches.GetState(); }
    const SCuratorSupport& GetSearchState() const { return m_Searches.GetState(); }
    SCuratorSearchHistoryMgr& GetSearchHistory() { return m_Searches.GetHistory(); }
    bool IsSearchRestored() const { return m_Searches.IsRestored(); }
    void SaveSearch() { m_Searches.SaveSearch(); }
    bool PreviousSearch() { return m_Searches.PreviousSearch(); }
    bool NextSearch() { return m_Searches.NextSearch(); }
    void SetSearchText(SCuratorSearchState& state, const SString& text) const { m_Searches.SetSearchText(state, text); }
    void SetSearchScopes(SCuratorSearchState& state, const std::list<long>& scopes) const
    {
        m_Searches.SetSearchScopes(state, scopes);
    }
    void SetSearchCategory(SCuratorSearchState& state, bool first, long category) const
    {
        m_Searches.SetSearchCategory(state, first, category);
    }
    void SetSearchValue(SCuratorSearchState& state, bool first, long value) const
    {
        m_Searches.SetSearchValue(state, first, value);
    }
    void WidenSearchCategories(SCuratorSearchState& state) const { m_Searches.WidenSearchCategories(state); }
    bool QueryBase(const SCuratorSearchState& state) { return m_Searches.QueryBase(state); }
    bool QueryFirstLevel(const SCuratorSearchState& state) { return m_Searches.QueryFirstLevel(state); }
    bool Search(SCuratorSearchState& state) { return m_Searches.Search(state); }
    std::shared_ptr<SCueTextSearch> StartTextSearch(SCuratorSearchState& state, size_t count, bool& whole)
    {
        return m_Searches.StartTextSearch(state, count, whole);
    }
    bool IsSearchPartial() const { return m_Searches.IsSearchPartial(); }
    std::shared_ptr<SCueTextSearch> StartTextSearchAgain(SCuratorSearchState& state, size_t count, bool& whole)
    {
        return m_Searches.StartTextSearchAgain(state, count, whole);
    }
    void TakeTextSearch(const SCueTextSearch& search) { m_Searches.TakeTextSearch(search); }
    bool PreviousSearch(SCuratorSearchState& state) { return m_Searches.PreviousSearch(state); }
    bool NextSearch(SCuratorSearchState& state) { return m_Searches.NextSearch(state); }
    bool TapButtonPressed() { return m_Searches.TapButtonPressed(); }
    long GetTappedTempo() const { return m_Searches.GetTappedTempo(); }
    SString GetTapTempoSearchString() const { return m_Searches.GetTapTempoSearchString(); }
    static SString GetTempoSearchString(long tempo) { return SCuratorSearches::GetTempoSearchString(tempo); }
    /** The tempo search of the markers panel: the target runs it, and the preview moves to the range's start. */
    void SelectSearchUsingTempo(float tempo, const STime& start, const STime& length);

    // ----- tempo versions (SCuratorTempoVersions) -----

    void GetStretchMenuItems(std::vector<SMenuItemInfo>& items) { m_TempoVersions.GetStretchMenuItems(items); }
    bool PerformStretchAction(long value, const STime& length)
    {
        return m_TempoVersions.PerformStretchAction(value, length);
    }
    long GetStretchValueInUse() const { return m_TempoVersions.GetStretchValueInUse(); }
    void SetStretchDialogMaker(StretchDialogMaker maker) { m_TempoVersions.SetStretchDialogMaker(std::move(maker)); }

    // ----- messages -----

    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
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

    bool IsOwnProject(const SProjectController* controller) const { return m_Scratch.IsOwn(controller); }
    SCommandController* Command() const;
    /** Delivers the broadcast messages that wait. */
    static void DeliverWaiting();
    /**
        The road of every change made while the preview played, taken once the change is
        delivered: the target hears PlayStarted, and the preview plays.
    */
    void PlayAgain();
    /** Playback reached its end: the jukebox plays the cue again when asked to, else moves to the next cue. */
    void ContinueJukebox();
    /**
        The element's length edit of the preview: the transport that plays it stops, the element
        takes the length and the change is delivered; false when the element cannot take it. The
        product's controller edits its timeline's preview track as well.
    */
    virtual bool EditPreviewLength(const STime& length);

private:
    // The tempo versions' part reloads the cue and asks for its replay as the controller's own.
    friend class SCuratorTempoVersions;

    // SHostEditorProjectTarget: a host editor's project replaces the private project.
    void HostProjectOpening() override;
    void HostProjectCue(const SCueInfo* cue) override;
    void HostProjectOpened() override;

    /** The export shared by both entries: no-dialog off, the start as the embed offset for this export only. */
    bool ExportWithSettings(const STime& start);
    void ReleaseElement();
    /** The element arranged to the length; a playing preview plays again from its start once the change is delivered. */
    void PlayAtLength(const STime& length);
    /** A variation change of the element through the command controller; a stopped preview goes back to its start. */
    bool ChangeVariation(const std::function<bool(SCommandController&, SSeqElementSmart&)>& change);
    /** The element's track usage for the cue: group for a layered cue, audio for a single-layer one. */
    bool IsMainTrackUsage(const SSeqTrackBase& track) const;

    SScratchProject m_Scratch;
    std::unique_ptr<SExportSettings> m_pExportSettings;
    SCueInfo m_Cue;
    SElementPtr m_pElement;
    bool m_bJukebox = false;
    bool m_bLooping = false;
    bool m_bTimelineProjectActive = false;
    STime m_PreviewOffset{0.0};
    STime m_TargetLength{30.0};
    STime m_DefaultLength{30.0};
    bool m_bUseOriginalLength = false;
    SLayerMix m_CustomMix;
    SCuratorNotification* m_pTarget = nullptr;
    SCuratorSearches m_Searches;
    SCuratorTempoVersions m_TempoVersions{*this};
    SHostEditorProject m_HostProject{m_Scratch, *this};
    SStorePreviewSource* m_pPreviousPreviewSource = nullptr;
    /** Runs the periodic action every kClockMs while the controller lives. */
    std::unique_ptr<juce::Timer> m_pClock;
};
