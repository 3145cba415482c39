#pragma once

#include <memory>

#include "app/controllers/SProjectMessageListener.h"
#include "app/controllers/eTimelineItemSetHeight.h"
#include "foundation/time/STime.h"
#include "sequence/elements/SElementBase.h"

class SBitFlags;
class SCueInfo;
class SParamBase;
class SParticle;
class SProjectData;
class SQVRCommandController;
class SQVRProjectController;
class SSeqTrack;
class SSeqTrackBase;
class SSoundController;
class SSoundFile;
class SString;
class SViewCornerPane;
class SViewHeaderPane;
class SViewLanesPane;
class SViewRulerPane;
struct SPoint;

/**
    The one door between the four panes of a document tab and the rest of the program. The
    panes never edit the project or talk to the sound engine: every edit, selection, drop,
    playhead move and zoom question comes here and goes on to the command controller, the
    sound controller or back to a pane. The other way round it listens to its own project's
    messages and tells each pane what changed.

    It lives inside its SQVRProjectController, which gives it its owner and command controller
    when it initialises; the panes register themselves. It owns none of them, and does nothing
    with a pane that has not registered. Main thread only.
*/
class SQVRViewController : public SProjectMessageListener
{
public:
    /** The zoom of a project whose root track keeps no view settings. */
    static constexpr unsigned long kDefaultZoom = 75;
    static constexpr unsigned long kMaxZoom = 100;

    explicit SQVRViewController(SProjectData* project);
    ~SQVRViewController() override;

    void SetOwner(SQVRProjectController* owner) { m_pOwner = owner; }
    SQVRProjectController* GetOwner() const { return m_pOwner; }
    void SetCommandController(SQVRCommandController* command) { m_pCommand = command; }
    SQVRCommandController* GetCommandController() const { return m_pCommand; }
    SProjectData* GetProjectData() const { return m_pProject; }

    // ----- the panes, each registered by itself (null to leave) -----

    void SetCornerPane(SViewCornerPane* pane) { m_pCorner = pane; }
    void SetHeaderPane(SViewHeaderPane* pane) { m_pHeader = pane; }
    void SetRulerPane(SViewRulerPane* pane) { m_pRuler = pane; }
    void SetLanesPane(SViewLanesPane* pane) { m_pLanes = pane; }
    SViewCornerPane* GetCornerPane() const { return m_pCorner; }
    SViewHeaderPane* GetHeaderPane() const { return m_pHeader; }
    SViewRulerPane* GetRulerPane() const { return m_pRuler; }
    SViewLanesPane* GetLanesPane() const { return m_pLanes; }

    // ----- messages -----

    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* time) override;
    bool OnRefVideoChanged(SProjectController* controller) override;
    bool OnShowWaveData() override;
    bool OnUndoRedoStatus(SProjectController* controller, unsigned long status) override;
    bool OnWaveDataLoaded(SSoundFile* file) override;
    bool OnFramerateChanged() override;

    /** Shows the playhead at the time in the lanes, the ruler and the headers; null or negative shows 0. */
    void UpdatePlayheadPosition(const STime* time);

    // ----- queries -----

    bool IsValidInsertElements(SSeqTrack* source, SSeqTrack* target, bool exact) const;
    bool IsValidInsertElements(SCueInfo* cue, SSeqTrack* target) const;
    bool IsValidInsertElements(SSoundFile* file, SSeqTrack* target) const;
    bool CanAddVolumePoint() const;
    bool CanRemoveVolumePoint() const;
    bool CanAddMarker() const;
    /** No marker is drawn at the time. */
    bool CanAddMarker(const STime& time) const;
    bool CanRemoveMarker() const;
    bool CanRenameMarker() const;
    /** The name of the last selected marker of the master marker track; false when none is selected. */
    bool GetSelectedMarkerName(SString& name) const;
    bool DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const;
    STime GetPlayheadPos() const;

    // ----- the playhead and playback -----

    /**
        The ruler's scrub: a move that is not final pauses playback, the final one resumes
        what the scrub paused, from where it ended.
    */
    void SetPlayheadPos(const STime& time, bool final);
    bool StartPlaying(bool toPlayStop);
    /** The playhead follows a drag; the first move keeps a ghost of where it was. Not while playing. */
    void SetPlayheadPosElemDrag(const STime& time);
    /** The drag has ended: the ghost goes. */
    void ResetPlayheadElemDrag();
    bool IsElementDrag() const { return m_bElementDrag; }
    /** The scrub is over without a final move (its release followed a double click): nothing resumes. */
    void ClearScrubResume() { m_bResume = false; }
    /** The lanes pane marks a drag from outside as under way, so it moves the playhead without a ghost. */
    void SetElementDrag(bool dragging) { m_bElementDrag = dragging; }

    // ----- forwarded to the command controller unchanged -----

    bool RemoveMarker();
    bool SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected);
    void UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    bool SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled);
    bool SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo);
    bool SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    bool MoveTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                   bool after);
    void SelectElement(const SElementPtr& element, bool selected);
    void AddToSelectionElement(const SElementPtr& element, bool selected);
    void ToggleSelectionElement(const SElementPtr& element);
    void SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    bool ElementExtendLeft(const SElementPtr& element, const STime& offset);
    bool ElementExtendRight(const SElementPtr& element, const STime& offset);
    bool SlideElements(const std::shared_ptr<SSeqTrackBase>& track, const STime& offset);
    bool SlideSelectedElements(const STime& offset);
    bool AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value);
    bool RemoveVolumePoint();
    bool SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value);
    void SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected);
    void SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                       const SBitFlags& keys);
    void ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys);
    void SelectMix(const std::shared_ptr<SParamBase>& point, bool selected);
    void SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length);
    /** The track passed only when it is a sequence track. */
    bool InsertHitFile(const SString& set, const SString& file, const std::shared_ptr<SSeqTrackBase>& track,
                       const STime& time);
    bool InsertSoundFile(SSoundFile* file, const std::shared_ptr<SSeqTrackBase>& track, const STime& time);
    /** A plain marker at the time. */
    bool AddMarker(const STime& time);
    bool RenameMarker(const SString& name);
    bool MoveMarkersBy(const STime& offset);
    void SelectMarker(const SElementPtr& marker, bool selected);
    void AddToSelectionMarker(const SElementPtr& marker, bool selected);
    void ToggleSelectionMarker(const SElementPtr& marker);

    // ----- deselection; all widens each to every kind of selection -----

    void DeselectAllElements(bool all);
    void DeselectAllMarkers(bool all);
    void DeselectAllVolumePoints(bool all);
    void DeselectAllMixes(bool all);

    // ----- drops: never searching the project for a track -----

    bool InsertCueIntoTrack(SCueInfo* cue, const std::shared_ptr<SSeqTrackBase>& target, const STime& time,
                            const STime& length, const std::shared_ptr<SSeqTrackBase>& position);
    bool InsertTrackIntoTrack(SSeqTrack* source, const std::shared_ptr<SSeqTrackBase>& target, const STime& time,
                              bool move, bool fitFileLength, bool noLocate,
                              const std::shared_ptr<SSeqTrackBase>& position, bool layered);
    bool InsertAndCutTrackElemIntoTrack(const std::shared_ptr<SSeqTrackBase>& from,
                                        const std::shared_ptr<SSeqTrackBase>& target,
                                        const std::shared_ptr<SSeqTrackBase>& position, const STime& time, bool cut);
    bool InsertSoundFileIntoTrack(SSoundFile* file, const std::shared_ptr<SSeqTrackBase>& target, const STime& time,
                                  const STime& length, const std::shared_ptr<SSeqTrackBase>& position);
    /** At a point of the lanes: the lanes pane finds the lane and calls back with its track and time. */
    void InsertHitFile(const SString& set, const SString& file, const SPoint& point);
    void InsertSoundFile(SSoundFile* file, const SPoint& point);

    // ----- the header column -----

    void ExpandSubTracks(bool expand);
    long GetSubTracksExpandState() const;
    void SizeTrack(bool sized);
    long GetTrackSizeState() const;
    /** Stores the type for the user and for every document, and lays the rows out again. */
    void SetTrackHeight(eTimelineItemSetHeight type);

    // ----- scrolling -----

    void BringPtIntoView(const STime& time) const;
    /** Delivers the waiting messages first when not playing, so the lanes know the latest edit. */
    void BringSelectionIntoView();

    // ----- zoom and offset -----

    unsigned long GetProjectZoom() const;
    void SetProjectZoom(unsigned long zoom);
    /** The next multiple of 10 above, stopping once on the zoom at which the whole project fits. */
    unsigned long GetZoomInVal(unsigned long zoom) const;
    /** The next multiple of 10 below, stopping once on the fit-all zoom. */
    unsigned long GetZoomOutVal(unsigned long zoom) const;
    STime GetProjectOffset() const;
    /** Answers the offset the lanes pane accepted (the old one without a lanes pane). */
    STime SetProjectOffset(const STime& offset);

private:
    bool IsOwn(const SProjectController* controller) const;
    SSoundController* GetSoundController() const;
    /** The zoom at which the project fits the lanes; none without a lanes pane. */
    bool GetFitZoom(unsigned long& fit) const;

    SQVRProjectController* m_pOwner = nullptr;
    SQVRCommandController* m_pCommand = nullptr;
    SProjectData* m_pProject;
    SViewCornerPane* m_pCorner = nullptr;
    SViewHeaderPane* m_pHeader = nullptr;
    SViewRulerPane* m_pRuler = nullptr;
    SViewLanesPane* m_pLanes = nullptr;
    bool m_bElementDrag = false;
    bool m_bResume = false;
};
