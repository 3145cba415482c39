/*
 * Passes project messages on to the panes that show them, and turns pane requests into calls on
 * the command controller, the sound controller or another pane. A message that names a controller
 * is first checked with IsOwn, so one from another document leaves these panes alone. The owner,
 * command controller and panes arrive through setters at different times, so their pointers are
 * tested at the point of use and a missing one gives a neutral answer such as false, 0 or no
 * action. Two flags carry state between calls: m_bResume ties a scrub's moves to its final one,
 * and m_bElementDrag ties a drag's first move to its end. Zoom is kept in the root track's view
 * extras, while the zoom steps are computed here from the range the lanes can fit.
 */
#include "app/controllers/SQVRViewController.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/controllers/SViewPanes.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SBitFlags.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"

namespace
{
constexpr unsigned long kZoomStep = 10;

// Null stands for three cases alike: no project, no root track, or extras that are missing or of
// another type, since dynamic_cast of a null pointer is null too. GetProjectZoom then falls back
// to the default and SetProjectZoom drops the value.
SViewExtras* RootViewExtras(SProjectData* project)
{
    SSeqTrack* root = project != nullptr ? project->GetRootTrack() : nullptr;
    return root != nullptr ? dynamic_cast<SViewExtras*>(root->GetViewExtras()) : nullptr;
}
} // namespace

SQVRViewController::SQVRViewController(SProjectData* project) : m_pProject(project) {}

SQVRViewController::~SQVRViewController() = default;

// The null test matters before SetOwner has run: m_pOwner is null then, and a null controller
// would otherwise compare equal and pass as the own one.
bool SQVRViewController::IsOwn(const SProjectController* controller) const
{
    return controller != nullptr && controller == m_pOwner;
}

// Asked of the owner on each call and not cached, so the answer follows SetOwner and whatever the
// owner holds at the moment. Callers must expect null.
SSoundController* SQVRViewController::GetSoundController() const
{
    return m_pOwner != nullptr ? m_pOwner->GetSoundController() : nullptr;
}

// ----- messages -----

bool SQVRViewController::OnDocumentOpened(SProjectController* controller)
{
    // Another document's message is answered with the same true as a handled one, so the result
    // does not tell whether the panes were touched. The other handlers do likewise.
    if (!IsOwn(controller))
        return true;
    if (m_pRuler != nullptr)
        m_pRuler->Initialize();
    if (m_pLanes != nullptr)
        m_pLanes->Initialize();
    if (m_pHeader != nullptr)
        m_pHeader->Initialize();
    return true;
}

bool SQVRViewController::OnDocumentChanged(SProjectController* controller, const SBitFlags& flags)
{
    if (!IsOwn(controller))
        return true;
    if (m_pHeader != nullptr)
        m_pHeader->OnDocumentChanged(flags);
    if (m_pLanes != nullptr)
        m_pLanes->AdjustTimelineStartEnd(flags);
    return true;
}

bool SQVRViewController::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    // The null test on the track stands here once for all three panes, so none of them is called
    // without a track.
    if (!IsOwn(controller) || track == nullptr)
        return true;
    if (m_pHeader != nullptr)
        m_pHeader->TrackChanged(track, flags);
    if (m_pRuler != nullptr)
        m_pRuler->TrackChanged(track, flags);
    if (m_pLanes != nullptr)
        m_pLanes->TrackChanged(track, flags);
    return true;
}

bool SQVRViewController::OnPlayheadPosChanged(SProjectController* controller, const STime* time)
{
    if (IsOwn(controller))
        UpdatePlayheadPosition(time);
    return true;
}

bool SQVRViewController::OnRefVideoChanged(SProjectController* controller)
{
    if (IsOwn(controller) && m_pRuler != nullptr)
        m_pRuler->OnRefVideoChanged();
    return true;
}

// The message names no controller, so there is no IsOwn test: the controller of any document that
// receives it updates its lanes. Without a preferences object the waves are shown.
bool SQVRViewController::OnShowWaveData()
{
    if (m_pLanes != nullptr)
    {
        SUserPrefs* prefs = SUserPrefs::Get();
        m_pLanes->SetShowWave(prefs == nullptr || prefs->GetShowWave());
        m_pLanes->Invalidate();
    }
    return true;
}

bool SQVRViewController::OnUndoRedoStatus(SProjectController* controller, unsigned long status)
{
    // The rows go before the restore replaces the tracks they point to.
    if (IsOwn(controller) && status == 1 && m_pHeader != nullptr)
        m_pHeader->RemoveAll();
    return true;
}

bool SQVRViewController::OnWaveDataLoaded(SSoundFile* file)
{
    if (file != nullptr && m_pLanes != nullptr)
        m_pLanes->WaveDataLoaded(file);
    return true;
}

// Carries no controller either, so it is not filtered by document. The header pane is the one pane
// not redrawn here.
bool SQVRViewController::OnFramerateChanged()
{
    if (m_pCorner != nullptr)
        m_pCorner->Invalidate();
    if (m_pRuler != nullptr)
        m_pRuler->Invalidate();
    if (m_pLanes != nullptr)
        m_pLanes->Invalidate();
    return true;
}

void SQVRViewController::UpdatePlayheadPosition(const STime* time)
{
    // The null test must come first, as the comparison dereferences the pointer. A null time or
    // one of -0.5 becomes 0, and all three panes get this same local value, so they cannot show
    // different positions.
    const STime t = time == nullptr || *time < STime(0.0) ? STime(0.0) : *time;
    if (m_pLanes != nullptr)
        m_pLanes->PlayheadPosChange(t);
    if (m_pRuler != nullptr)
        m_pRuler->PlayheadPosChange(t);
    if (m_pHeader != nullptr)
        m_pHeader->PlayheadPosChange(t);
}

// ----- queries -----

bool SQVRViewController::IsValidInsertElements(SSeqTrack* source, SSeqTrack* target, bool exact) const
{
    // Without a command controller no drop counts as valid; the two overloads below answer the
    // same way.
    return m_pCommand != nullptr && m_pCommand->IsValidInsertElements(source, target, exact);
}

bool SQVRViewController::IsValidInsertElements(SCueInfo* cue, SSeqTrack* target) const
{
    return m_pCommand != nullptr && m_pCommand->IsValidInsertElements(cue, target);
}

bool SQVRViewController::IsValidInsertElements(SSoundFile* file, SSeqTrack* target) const
{
    return m_pCommand != nullptr && m_pCommand->IsValidInsertElements(file, target);
}

// Adding and removing exclude each other: with a project, exactly one of this and
// CanRemoveVolumePoint is true, depending on whether a volume point is selected. Without a project
// both are false. The marker pair below works the same way.
bool SQVRViewController::CanAddVolumePoint() const
{
    return m_pProject != nullptr && m_pProject->GetSelectedVolumes().empty();
}

bool SQVRViewController::CanRemoveVolumePoint() const
{
    return m_pProject != nullptr && !m_pProject->GetSelectedVolumes().empty();
}

bool SQVRViewController::CanAddMarker() const
{
    return m_pProject != nullptr && m_pProject->GetSelectedMarkers().empty();
}

bool SQVRViewController::CanAddMarker(const STime& time) const
{
    // Asks the ruler, not the project, and so answers yes when no ruler is registered, unlike the
    // queries around it, which answer no when what they need is missing.
    return m_pRuler == nullptr || !m_pRuler->MarkerExistsAt(time);
}

bool SQVRViewController::CanRemoveMarker() const
{
    return m_pProject != nullptr && !m_pProject->GetSelectedMarkers().empty();
}

bool SQVRViewController::CanRenameMarker() const
{
    // Exactly one, because a single name cannot be given to several markers at once.
    return m_pProject != nullptr && m_pProject->GetSelectedMarkers().size() == 1;
}

bool SQVRViewController::GetSelectedMarkerName(SString& name) const
{
    const SSeqTrackEdit* markers = m_pProject != nullptr ? m_pProject->GetMasterMarkerTrack() : nullptr;
    if (markers == nullptr)
        return false;
    const SElementList& elements = markers->GetElementList();
    // Walks from the back, so with the first and third of three markers selected the third one's
    // name is returned. When nothing is selected, name keeps what the caller had in it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if ((*it)->IsSelected())
        {
            name = (*it)->GetName(false);
            return true;
        }
    return false;
}

bool SQVRViewController::DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const
{
    return m_pCommand != nullptr && m_pCommand->DoOtherAudioTracksHaveSelElem(track);
}

STime SQVRViewController::GetPlayheadPos() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? sound->GetTime() : STime(0.0);
}

// ----- the playhead and playback -----

void SQVRViewController::SetPlayheadPos(const STime& time, bool final)
{
    SSoundController* sound = GetSoundController();
    if (sound == nullptr)
        return;
    // True for the first move of a scrub during playback. That move stops the sound, so later
    // moves skip this block, and m_bResume remembers that playback has to come back. A final move
    // that arrives while still playing does not stop anything.
    if (sound->IsPlaying() && !final)
    {
        // Stopping goes through the command controller when there is one; the direct stop is the
        // fallback.
        if (m_pCommand != nullptr)
            m_pCommand->StopPlaying();
        else
            sound->Stop();
        m_bResume = true;
    }
    sound->SetTime(time, final);
    // Reached after SetTime, so playback restarts from where the scrub ended. A scrub that began
    // while stopped never set m_bResume and stays stopped.
    if (m_bResume && final && !sound->IsPlaying())
    {
        // Cleared before the start, whose result is ignored: if playback cannot start, a later
        // final move does not try again.
        m_bResume = false;
        StartPlaying(false);
    }
}

bool SQVRViewController::StartPlaying(bool toPlayStop)
{
    return m_pCommand != nullptr && m_pCommand->StartPlaying(toPlayStop);
}

void SQVRViewController::SetPlayheadPosElemDrag(const STime& time)
{
    SSoundController* sound = GetSoundController();
    if (sound == nullptr || sound->IsPlaying())
        return;
    // The ghost must be taken before SetTime below moves the playhead, or it would mark the new
    // position. The flag is set even without a ruler, and it limits this to the first move until
    // ResetPlayheadElemDrag clears it.
    if (!m_bElementDrag)
    {
        if (m_pRuler != nullptr)
            m_pRuler->SetCurrAsPlayheadGhostPos();
        m_bElementDrag = true;
    }
    sound->SetTime(time, false);
}

void SQVRViewController::ResetPlayheadElemDrag()
{
    // May be called at the end of any gesture: without a drag under way it does nothing.
    if (!m_bElementDrag)
        return;
    if (m_pRuler != nullptr)
        m_pRuler->ErasePlayheadGhost();
    m_bElementDrag = false;
}

// ----- deselection -----

void SQVRViewController::DeselectAllElements(bool all)
{
    // The four deselection methods share one pattern: clear their own kind, then with all set the
    // other three. With all they therefore clear the same four kinds and differ just in the order.
    // A new kind of selection has to be added to each of them.
    if (m_pCommand == nullptr)
        return;
    m_pCommand->DeselectAllElements();
    if (all)
    {
        m_pCommand->DeselectAllMarkers();
        m_pCommand->DeselectAllVolumePoints();
        m_pCommand->DeselectAllMixes();
    }
}

void SQVRViewController::DeselectAllMarkers(bool all)
{
    if (m_pCommand == nullptr)
        return;
    m_pCommand->DeselectAllMarkers();
    if (all)
    {
        m_pCommand->DeselectAllElements();
        m_pCommand->DeselectAllVolumePoints();
        m_pCommand->DeselectAllMixes();
    }
}

void SQVRViewController::DeselectAllVolumePoints(bool all)
{
    if (m_pCommand == nullptr)
        return;
    m_pCommand->DeselectAllVolumePoints();
    if (all)
    {
        m_pCommand->DeselectAllElements();
        m_pCommand->DeselectAllMarkers();
        m_pCommand->DeselectAllMixes();
    }
}

void SQVRViewController::DeselectAllMixes(bool all)
{
    if (m_pCommand == nullptr)
        return;
    m_pCommand->DeselectAllMixes();
    if (all)
    {
        m_pCommand->DeselectAllElements();
        m_pCommand->DeselectAllMarkers();
        m_pCommand->DeselectAllVolumePoints();
    }
}

// ----- drops -----

namespace
{
// Gives null both for an empty pointer and for a track that is not a sequence track. The result is
// borrowed: the caller's shared pointer must outlive its use, which holds for the insert methods
// below because it is their argument.
SSeqTrack* AsSequence(const std::shared_ptr<SSeqTrackBase>& track)
{
    return dynamic_cast<SSeqTrack*>(track.get());
}
} // namespace

bool SQVRViewController::InsertCueIntoTrack(SCueInfo* cue, const std::shared_ptr<SSeqTrackBase>& target,
                                            const STime& time, const STime& length,
                                            const std::shared_ptr<SSeqTrackBase>& position)
{
    // The cue is passed on by reference, so null has to be turned away before it is dereferenced.
    // The target and position are not checked here and can reach the command controller as null.
    if (cue == nullptr || m_pCommand == nullptr)
        return false;
    return m_pCommand->InsertCue(*cue, SStretchSettings(), false, AsSequence(target), time, length, true,
                                 AsSequence(position), SSoundFileFlags(0));
}

bool SQVRViewController::InsertTrackIntoTrack(SSeqTrack* source, const std::shared_ptr<SSeqTrackBase>& target,
                                              const STime& time, bool move, bool fitFileLength, bool noLocate,
                                              const std::shared_ptr<SSeqTrackBase>& position, bool layered)
{
    // The command controller takes move before time, the reverse of this method's own parameters;
    // keep that in mind when changing either signature.
    return m_pCommand != nullptr && m_pCommand->InsertTrack(source, AsSequence(target), move, time, fitFileLength,
                                                            noLocate, AsSequence(position), layered);
}

bool SQVRViewController::InsertAndCutTrackElemIntoTrack(const std::shared_ptr<SSeqTrackBase>& from,
                                                        const std::shared_ptr<SSeqTrackBase>& target,
                                                        const std::shared_ptr<SSeqTrackBase>& position,
                                                        const STime& time, bool cut)
{
    return m_pCommand != nullptr && m_pCommand->InsertAndCutTrackElemIntoTrack(AsSequence(from), AsSequence(target),
                                                                               AsSequence(position), time, cut);
}

bool SQVRViewController::InsertSoundFileIntoTrack(SSoundFile* file, const std::shared_ptr<SSeqTrackBase>& target,
                                                  const STime& time, const STime& length,
                                                  const std::shared_ptr<SSeqTrackBase>& position)
{
    if (file == nullptr || m_pCommand == nullptr)
        return false;
    // InsertSoundFile wants the address of a track pointer. It gets this local one, so a different
    // track stored there would not reach the caller.
    SSeqTrack* track = AsSequence(target);
    return m_pCommand->InsertSoundFile(*file, false, &track, time, length, true, AsSequence(position));
}

void SQVRViewController::InsertHitFile(const SString& set, const SString& file, const SPoint& point)
{
    if (m_pLanes != nullptr)
        m_pLanes->InsertHitFile(set, file, point);
}

void SQVRViewController::InsertSoundFile(SSoundFile* file, const SPoint& point)
{
    if (m_pLanes != nullptr)
        m_pLanes->InsertSoundFile(file, point);
}

// ----- the header column -----

void SQVRViewController::ExpandSubTracks(bool expand)
{
    if (m_pHeader != nullptr)
        m_pHeader->ExpandSubTracks(expand);
}

long SQVRViewController::GetSubTracksExpandState() const
{
    // 0 is also the answer when no header pane is registered; GetTrackSizeState does the same.
    return m_pHeader != nullptr ? m_pHeader->GetSubTracksExpandState() : 0;
}

void SQVRViewController::SizeTrack(bool sized)
{
    if (m_pHeader != nullptr)
        m_pHeader->SizeTrack(sized);
}

long SQVRViewController::GetTrackSizeState() const
{
    return m_pHeader != nullptr ? m_pHeader->GetTrackSizeState() : 0;
}

void SQVRViewController::SetTrackHeight(eTimelineItemSetHeight type)
{
    if (SUserPrefs* prefs = SUserPrefs::Get())
        prefs->SetTrackHeightType(static_cast<long>(type));
    // A static member, so the type is shared by all documents. It is stored before
    // AdjustTrackHeight, which gets no type passed to it. The new type applies even when there is
    // no preferences object to keep it.
    SViewExtras::m_eHeightType = type;
    if (m_pHeader != nullptr)
        m_pHeader->AdjustTrackHeight();
}

// ----- scrolling -----

void SQVRViewController::BringPtIntoView(const STime& time) const
{
    if (m_pLanes != nullptr)
        m_pLanes->BringPtIntoView(m_pLanes->TimeToPos(time), -1);
}

void SQVRViewController::BringSelectionIntoView()
{
    // Stays -1 while playing or without a project; the lanes are still called with it, and the
    // selection start is not looked up.
    STime time(-1.0);
    const SSoundController* sound = GetSoundController();
    if (sound == nullptr || !sound->IsPlaying())
    {
        // The lanes must know the latest edit before they look for the selection.
        if (SBroadcast* broadcast = SBroadcast::GetIfExists())
            broadcast->BroadcastAllWaiting();
        if (m_pProject != nullptr)
            time = m_pProject->GetSelectionStart();
    }
    if (m_pLanes != nullptr)
        m_pLanes->BringSelectionIntoView(time);
}

// ----- zoom and offset -----

unsigned long SQVRViewController::GetProjectZoom() const
{
    const SViewExtras* extras = RootViewExtras(m_pProject);
    return extras != nullptr ? extras->GetProjectZoom() : kDefaultZoom;
}

void SQVRViewController::SetProjectZoom(unsigned long zoom)
{
    // The value is stored without a range check; the limit of kMaxZoom is applied in GetZoomInVal,
    // not here.
    if (SViewExtras* extras = RootViewExtras(m_pProject))
        extras->SetProjectZoom(static_cast<std::uint32_t>(zoom));
}

bool SQVRViewController::GetFitZoom(unsigned long& fit) const
{
    if (m_pLanes == nullptr || m_pProject == nullptr)
        return false;
    // The range starts at the project's left edge, not at 0: an offset of 10 and a length of 60
    // fit the range 10 to 70. On false, fit is left untouched.
    const STime start = m_pProject->GetLeftEdgeOffset();
    fit = m_pLanes->CalcZoomForRange(start, start + m_pProject->GetProjectLength());
    return true;
}

unsigned long SQVRViewController::GetZoomInVal(unsigned long zoom) const
{
    // Integer division rounds down first, so 75 gives 70 + 10 = 80, and an exact 80 gives 90.
    unsigned long next = kZoomStep * (zoom / kZoomStep) + kZoomStep;
    unsigned long fit = 0;
    // The fit zoom is a stop only strictly between the two. With a fit of 78, zooming in from 75
    // gives 78; from 78 the test zoom < fit fails and the next step is 80, so the zoom cannot get
    // stuck there.
    if (GetFitZoom(fit) && zoom < fit && fit < next)
        next = fit;
    // Caps the step: from 95 or from 100 the answer is 100.
    return next < kMaxZoom ? next : kMaxZoom;
}

unsigned long SQVRViewController::GetZoomOutVal(unsigned long zoom) const
{
    // 0 is a multiple of 10, so without this return the subtraction below would wrap the unsigned
    // value round to a huge zoom.
    if (zoom == 0)
        return 0;
    // A zoom between steps drops to the multiple below it, 75 to 70, while one already on a step
    // goes down a whole step, 80 to 70.
    const unsigned long previous = zoom % kZoomStep != 0 ? kZoomStep * (zoom / kZoomStep) : zoom - kZoomStep;
    unsigned long fit = 0;
    // Mirrors the test in GetZoomInVal: with a fit of 73, zooming out from 75 stops at 73, and
    // from 73 it goes on to 70.
    if (GetFitZoom(fit) && previous < fit && fit < zoom)
        return fit;
    return previous;
}

STime SQVRViewController::GetProjectOffset() const
{
    // The lanes' own value takes precedence; the project's left edge is used when no lanes pane is
    // registered, and 0 without a project as well.
    if (m_pLanes != nullptr)
        return m_pLanes->GetMaxStartTime();
    return m_pProject != nullptr ? m_pProject->GetLeftEdgeOffset() : STime(0.0);
}

STime SQVRViewController::SetProjectOffset(const STime& offset)
{
    // Without lanes there is no range to fit the offset to: it stands as asked.
    return m_pLanes != nullptr ? m_pLanes->SetTimelineOffset(offset) : offset;
}
