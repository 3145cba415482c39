// A timeline document's small edits of one element, mix point or particle, each one undo step,
// the audition of the place just edited, and the Curator's search start and length.

#include "app/commands/SQVRCommandController.h"

#include "app/controllers/SUndoAction.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SAppWindowHost.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SCuratorShowStruct.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"

namespace
{
/** The pre-roll before an auditioned place and the run-on after its end. */
constexpr double kAuditionMargin = 2.0;

/** The usage of a volume track: value automation of the volume. */
constexpr std::uint32_t kVolumeUsage = SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume;

// Gives null for a null point as well as for a point of another kind, because dynamic_cast passes
// null through. The raw pointer borrows from the shared one, so the caller must keep the point
// alive while using it.
SMixParam* AsMixPoint(const std::shared_ptr<SParamBase>& point)
{
    return dynamic_cast<SMixParam*>(point.get());
}

// Null stands for a null point, a point without a parent track, and a parent that is not a mix
// track. Callers can therefore test this one result before they open an undo step.
SMixTrack* QVRCommandControllerSettingsMixTrackOf(const SMixParam* point)
{
    return point != nullptr ? dynamic_cast<SMixTrack*>(point->GetParentTrack()) : nullptr;
}

void DeselectAll(const std::vector<std::shared_ptr<const SParamBase>>& selected)
{
    // Works on a copy, because deselecting a point may change the project's own selected list, and
    // the argument can be a reference to it. The copied shared pointers also keep the points alive
    // through the loop.
    const std::vector<std::shared_ptr<const SParamBase>> points = selected;
    for (const std::shared_ptr<const SParamBase>& point : points)
        std::const_pointer_cast<SParamBase>(point)->SetSelected(false);
}
} // namespace

// ----- the step every edit here shares -----

namespace
{
/** Runs the edit inside a step of the key; the step is kept when the edit says so. */
template <typename Edit>
bool Stepped(SQVRCommandController& commands, const char* key, Edit edit)
{
    // The step has to be prepared before the edit runs, since undo must lead back to the state
    // before it. An edit must return true whenever it altered something: after a false the action
    // is not posted, and the alteration would have no step of its own.
    std::shared_ptr<SUndoAction> action = commands.PrepareProjectUndo(commands.GetUndoName(key));
    const bool changed = edit();
    if (changed)
        commands.PostProjectUndo(action);
    // Reports the edit's own result, not whether posting the step succeeded.
    return changed;
}
} // namespace

// ----- element settings and extents -----

bool SQVRCommandController::SetBeginningOnElement(SElementBase* element, bool on)
{
    // The qualified call picks the base's version. An unqualified call inside the lambda would
    // come back to this override and recurse without end.
    return Stepped(*this, "UNDO_BLOCK_SETTINGS",
                   [&] { return SCommandController::SetBeginningOnElement(element, on); });
}

bool SQVRCommandController::SetEndingOnElement(SElementBase* element, bool on)
{
    return Stepped(*this, "UNDO_BLOCK_SETTINGS", [&] { return SCommandController::SetEndingOnElement(element, on); });
}

bool SQVRCommandController::SetLoopableOnElement(SElementBase* element, bool on)
{
    return Stepped(*this, "UNDO_BLOCK_SETTINGS",
                   [&] { return SCommandController::SetLoopableOnElement(element, on); });
}

bool SQVRCommandController::SetVariationOnElement(SSeqElementSmart& element, long index)
{
    // The result is held back so that the step is already closed when the audition starts
    // playback.
    const bool changed = Stepped(*this, "UNDO_BLOCK_SETTINGS",
                                 [&] { return SCommandController::SetVariationOnElement(element, index); });
    // The element's extent is read after the edit, so a variation that changes the length is
    // played at its new length. The final true leaves running playback alone.
    if (changed)
        AutoAudition(element.GetStart(), element.GetEnd(), true);
    return changed;
}

bool SQVRCommandController::ElementExtendLeft(const SElementPtr& element, const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_EXTEND",
                   [&] { return SCommandController::ElementExtendLeft(element, offset); });
}

bool SQVRCommandController::ElementExtendRight(const SElementPtr& element, const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_EXTEND",
                   [&] { return SCommandController::ElementExtendRight(element, offset); });
}

// Shares its undo key with SlideSelectedElements, so both moves carry the same step name. The
// base's result decides whether the step stays.
bool SQVRCommandController::SlideElements(SSeqTrackBase* track, const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_MOVE", [&] { return SCommandController::SlideElements(track, offset); });
}

bool SQVRCommandController::SlideSelectedElements(const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_MOVE", [&] { return SCommandController::SlideSelectedElements(offset); });
}

bool SQVRCommandController::SetSectionOnElement(SSeqElementSmart& element, const SString& section)
{
    // The real result travels out through this captured variable, because the lambda's return
    // value is used only to keep the step.
    bool changed = false;
    Stepped(*this, "UNDO_SECTION_CHANGE", [&] {
        changed = SCommandController::SetSectionOnElement(element, section);
        // Returning true posts the step even when the base reports no change, while the caller
        // still gets the base's answer from the variable above.
        return true;
    });
    return changed;
}

// ----- file elements and fades -----

void SQVRCommandController::SetClipStartOnFileBlock(SSeqElementFile* element, const STime& time)
{
    // The null test comes before the step, so a call without an element prepares no undo action.
    // SetClipEndOnFileBlock and the fade setters follow the same order.
    if (element != nullptr)
        Stepped(*this, "UNDO_CLIP_TIME", [&] { return element->SetClipStart(time); });
}

void SQVRCommandController::SetClipEndOnFileBlock(SSeqElementFile* element, const STime& time)
{
    if (element != nullptr)
        Stepped(*this, "UNDO_CLIP_TIME", [&] { return element->SetClipEnd(time); });
}

void SQVRCommandController::SetCrossfadePoint(SSeqElementFile* element, const STime& time)
{
    if (element != nullptr)
        Stepped(*this, "UNDO_CROSSFADE", [&] {
            // The setter's result is not consulted: the lambda returns true, so the step is kept
            // even if the new time equals the old one. SetCrossfadeLength does likewise.
            element->SetCrossfadeTime(time);
            return true;
        });
}

void SQVRCommandController::SetCrossfadeLength(SSeqElementFile* element, const STime& length)
{
    if (element != nullptr)
        Stepped(*this, "UNDO_CROSSFADE", [&] {
            element->SetCrossfadeLength(length);
            return true;
        });
}

// Here the element's own answer decides about the step, unlike the crossfade setters, so a refused
// or unchanged fade length posts nothing.
void SQVRCommandController::SetLeftFade(SElementBase* element, const STime& length)
{
    if (element != nullptr)
        Stepped(*this, "UNDO_FADE", [&] { return element->SetLeftFadeLength(length); });
}

void SQVRCommandController::SetRightFade(SElementBase* element, const STime& length)
{
    if (element != nullptr)
        Stepped(*this, "UNDO_FADE", [&] { return element->SetRightFadeLength(length); });
}

// ----- particles -----

void SQVRCommandController::SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                                          const SBitFlags& keys)
{
    if (element == nullptr)
        return;
    // The time counts from the element's start, so the audition adds the two: an element at 30
    // with a particle slid to 4 is heard from 34, with the playhead placed at 32. The final false
    // lets the audition interrupt running playback.
    if (Stepped(*this, "MOVE_SECTION", [&] { return element->SlideParticle(particle, time, keys); }))
        AutoAudition(element->GetStart() + time, element->GetEnd(), false);
}

void SQVRCommandController::ClickParticle(const SElementPtr& element, const SParticle& particle,
                                          const SBitFlags& keys)
{
    if (element == nullptr)
        return;
    // Uses the particle's own time, since a click, unlike a slide, brings no new one.
    if (Stepped(*this, "CYCLE_SECTION", [&] { return element->ClickParticle(particle, keys); }))
        AutoAudition(element->GetStart() + particle.m_Time, element->GetEnd(), false);
}

// ----- mix points -----

bool SQVRCommandController::SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn)
{
    return Stepped(*this, "UNDO_MIX_CHANGE",
                   [&] { return SCommandController::SetEntireElementMix(element, mixNumber, warn); });
}

void SQVRCommandController::SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time)
{
    // A point that is null or not attached to a track ends here, before a step is prepared.
    SParamTrackBase* track = point != nullptr ? point->GetParentTrack() : nullptr;
    if (track != nullptr)
        Stepped(*this, "UNDO_MIX_MOVE", [&] { return track->SlideParam(point, time, true); });
}

void SQVRCommandController::SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length)
{
    SParamTrackBase* track = point != nullptr ? point->GetParentTrack() : nullptr;
    if (track == nullptr)
        return;
    if (Stepped(*this, "UNDO_MIX_EXTEND", [&] { return track->SetParamLength(*point, length); }))
    {
        // Only a mix point has a transition. For other points the duration counts as 0.0 and the
        // audition begins right at the point's end.
        const SMixParam* mix = AsMixPoint(point);
        const STime transition = mix != nullptr ? mix->GetTransitionDuration() : STime(0.0);
        // Both values are read after the edit. With a new end of 20 and a transition of 3 the
        // audition starts at 17 and the playhead goes to 15. The end of 0.0 tells AutoAudition to
        // set no play range, so playback runs on.
        AutoAudition(point->GetEnd(false) - transition, STime(0.0), true);
    }
}

void SQVRCommandController::SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration)
{
    // Both conversions happen before the step: a point that is not a mix, or that sits on no mix
    // track, changes nothing.
    SMixParam* mix = AsMixPoint(point);
    SMixTrack* track = QVRCommandControllerSettingsMixTrackOf(mix);
    if (track == nullptr)
        return;
    if (Stepped(*this, "UNDO_MIX_CHANGE", [&] { return track->SetTransitionDuration(*mix, duration); }))
    {
        // Start and end come from the point after the edit, so the audition follows what the track
        // accepted and not the requested duration. With an end of 40 and a transition of 6 it
        // covers 34 to 40.
        const STime end = mix->GetEnd(false);
        AutoAudition(end - mix->GetTransitionDuration(), end, true);
    }
}

bool SQVRCommandController::SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber,
                                        const SLayerMix& mix, bool custom)
{
    // The track is needed only as a test here; the base's edit works on the point itself.
    SMixParam* target = AsMixPoint(point);
    if (QVRCommandControllerSettingsMixTrackOf(target) == nullptr)
        return false;
    const bool changed = Stepped(*this, "UNDO_MIX_CHANGE",
                                 [&] { return SCommandController::SetMixLayer(*target, mixNumber, mix, custom); });
    if (changed)
        AutoAudition(target->GetStart(false), target->GetEnd(false), true);
    return changed;
}

// Opens no undo step of its own, so a caller that wants the removal undone as one edit has to put
// the step around it. Null points and points without a track are skipped.
bool SQVRCommandController::RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points)
{
    bool any = false;
    for (const std::shared_ptr<SParamBase>& point : points)
        if (point != nullptr && point->GetParentTrack() != nullptr)
            any = point->GetParentTrack()->DetachParam(point) || any;
    return any;
}

// Makes the point the one selected on its track, after clearing selected points of the same kind
// across the project. A point that is already selected returns early and leaves the other selected
// points as they are.
void SQVRCommandController::SelectParamBase(const std::shared_ptr<SParamBase>& point, bool /*selected*/)
{
    // Every caller asks for the point to be selected.
    if (point == nullptr || point->IsSelected())
        return;
    SParamTrackBase* track = point->GetParentTrack();
    if (track == nullptr)
        return;
    if (m_pProject != nullptr)
    {
        // The track's own call below deals with one track only, so mix and volume points selected
        // on other tracks are cleared here. The volume test compares the whole usage value; a
        // track with a different combination of bits skips this clearing.
        if (track->GetUsage() == SSeqTrackBase::eUsageMix)
            DeselectAll(m_pProject->GetSelectedMixes());
        else if (track->GetUsage() == kVolumeUsage)
            DeselectAll(m_pProject->GetSelectedVolumes());
    }
    track->SetOnlyParamSelected(point);
}

void SQVRCommandController::SelectMix(const std::shared_ptr<SParamBase>& point, bool selected)
{
    // The other kinds are deselected even when SelectParamBase returns early, so a mix point that
    // was selected already still ends up without selected elements beside it.
    SelectParamBase(point, selected);
    DeselectAllElements();
    DeselectAllMarkers();
    DeselectAllVolumePoints();
}

// ----- the Curator and the audition -----

void SQVRCommandController::SetCuratorStartAndLength(const STime& start, const STime& length) const
{
    // The store is brought up before the request goes out, so the result has a place to appear.
    // The window and the application are tested separately, and one missing does not stop the
    // other call.
    if (SAppWindowHost* window = SApplicationController::Window())
        window->ShowStore(true);
    SCuratorShowStruct request;
    request.m_lKind = SCuratorShowStruct::kStartAndLength;
    request.m_Start = start;
    request.m_Length = length;
    if (SApplicationController* application = SApplicationController::Get())
        application->GetCurator()->ShowInCurator(request);
}

bool SQVRCommandController::AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const
{
    // Playback state is read before StopPlaying, because the choice of a play range below depends
    // on whether something was playing when the call came in.
    const bool playing = IsPlaying();
    if (playing && onlyWhenStopped)
        return false;
    if (!SUserPrefs::Get()->GetAutoAudition())
        return false;
    // The pre-roll is cut off at zero: a start of 10 places the playhead at 8, while a start of
    // 1.5 gives 0.0 and not a negative time.
    const STime locate = start < STime(kAuditionMargin) ? STime(0.0) : start - STime(kAuditionMargin);
    StopPlaying();
    bool ranged = false;
    // A range is set only from standstill and only for a real end; 0.0 means open-ended. With
    // start 10 and end 15 the range is 10 to 17. An audition that interrupts playback runs on
    // without a range.
    if (end > STime(0.0) && !playing)
    {
        SetPlayRange(SRangeTime(start, end + STime(kAuditionMargin)));
        ranged = true;
    }
    PlayheadLocateAbsolute(locate, true, true);
    // Starts last, after the range and the playhead are in place, and is told whether a range was
    // set for this audition.
    StartPlaying(ranged);
    return true;
}
