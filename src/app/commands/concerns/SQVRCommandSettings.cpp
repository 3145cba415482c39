// A timeline document's small edits of one element, mix point or particle, each one undo step,
// and the audition of the place just edited.

#include "app/commands/concerns/SQVRCommandSettings.h"

#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "assembly/kelo/KELO_New.h"
#include "foundation/prefs/SUserPrefs.h"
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

SMixParam* AsMixPoint(const std::shared_ptr<SParamBase>& point)
{
    return dynamic_cast<SMixParam*>(point.get());
}

SMixTrack* QVRCommandControllerSettingsMixTrackOf(const SMixParam* point)
{
    return point != nullptr ? dynamic_cast<SMixTrack*>(point->GetParentTrack()) : nullptr;
}

/**
    What a click may change in an assembled cue without the cue reporting it: its slots' section
    marks and its lock, which the project file does not hold, and the focused slot, which it
    holds for a custom variation.
*/
struct QVRCommandSettingsSections
{
    std::vector<bool> marks;
    bool locked = false;
    long savedFocus = -1; ///< the focused slot of a custom variation; -1 otherwise
    bool operator==(const QVRCommandSettingsSections&) const = default;
};

QVRCommandSettingsSections SectionsOf(const SElementBase& element)
{
    QVRCommandSettingsSections sections;
    const auto* cue = dynamic_cast<const SSeqElementSmart*>(&element);
    if (cue == nullptr)
        return sections;
    sections.locked = cue->IsSectionLocked();
    if (cue->IsCustomVariation())
        sections.savedFocus = cue->GetFocusSlot();
    if (const KELO* arrangement = cue->GetArrangement())
        for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
            sections.marks.push_back(arrangement->GetSlot(i)->sectionMark);
    return sections;
}

void DeselectAll(const std::vector<std::shared_ptr<const SParamBase>>& selected)
{
    const std::vector<std::shared_ptr<const SParamBase>> points = selected;
    for (const std::shared_ptr<const SParamBase>& point : points)
        std::const_pointer_cast<SParamBase>(point)->SetSelected(false);
}
} // namespace

// ----- file elements and fades -----

void SQVRCommandSettings::SetClipStartOnFileBlock(SSeqElementFile* element, const STime& time)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_CLIP_TIME", [&] { return element->SetClipStart(time); });
}

void SQVRCommandSettings::SetClipEndOnFileBlock(SSeqElementFile* element, const STime& time)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_CLIP_TIME", [&] { return element->SetClipEnd(time); });
}

void SQVRCommandSettings::SetCrossfadePoint(SSeqElementFile* element, const STime& time)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_CROSSFADE", [&] {
            element->SetCrossfadeTime(time);
            return true;
        });
}

void SQVRCommandSettings::SetCrossfadeLength(SSeqElementFile* element, const STime& length)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_CROSSFADE", [&] {
            element->SetCrossfadeLength(length);
            return true;
        });
}

void SQVRCommandSettings::SetLeftFade(SElementBase* element, const STime& length)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_FADE", [&] { return element->SetLeftFadeLength(length); });
}

void SQVRCommandSettings::SetRightFade(SElementBase* element, const STime& length)
{
    if (element != nullptr)
        Stepped(m_Commands, "UNDO_FADE", [&] { return element->SetRightFadeLength(length); });
}

// ----- particles -----

void SQVRCommandSettings::SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                                        const SBitFlags& keys)
{
    if (element == nullptr)
        return;
    if (Stepped(m_Commands, "MOVE_SECTION", [&] { return element->SlideParticle(particle, time, keys); }))
        AutoAudition(element->GetStart() + time, element->GetEnd(), false);
}

void SQVRCommandSettings::ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys)
{
    if (element == nullptr)
        return;
    // A click on a slot toggles its section mark (with the command key the section lock too)
    // and the cue answers no change, as it plays the same: the step is kept for those as well.
    // The audition follows the cue's answer.
    SUndoStep step(m_Commands, "CYCLE_SECTION");
    // A click that changed only the marks or the lock leaves the project file as it was, so a
    // saved document stays saved.
    const QVRCommandSettingsSections before = SectionsOf(*element);
    const bool changed = element->ClickParticle(particle, keys);
    const QVRCommandSettingsSections after = SectionsOf(*element);
    step.SetLeavesFile(!changed && after.savedFocus == before.savedFocus);
    step.Commit(changed || !(after == before));
    if (changed)
        AutoAudition(element->GetStart() + particle.m_Time, element->GetEnd(), false);
}

// ----- mix points -----

void SQVRCommandSettings::SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time)
{
    SParamTrackBase* track = point != nullptr ? point->GetParentTrack() : nullptr;
    if (track != nullptr)
        Stepped(m_Commands, "UNDO_MIX_MOVE", [&] { return track->SlideParam(point, time, true); });
}

void SQVRCommandSettings::SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length)
{
    SParamTrackBase* track = point != nullptr ? point->GetParentTrack() : nullptr;
    if (track == nullptr)
        return;
    if (Stepped(m_Commands, "UNDO_MIX_EXTEND", [&] { return track->SetParamLength(*point, length); }))
    {
        const SMixParam* mix = AsMixPoint(point);
        const STime transition = mix != nullptr ? mix->GetTransitionDuration() : STime(0.0);
        AutoAudition(point->GetEnd(false) - transition, STime(0.0), true);
    }
}

void SQVRCommandSettings::SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration)
{
    SMixParam* mix = AsMixPoint(point);
    SMixTrack* track = QVRCommandControllerSettingsMixTrackOf(mix);
    if (track == nullptr)
        return;
    if (Stepped(m_Commands, "UNDO_MIX_CHANGE", [&] { return track->SetTransitionDuration(*mix, duration); }))
    {
        const STime end = mix->GetEnd(false);
        AutoAudition(end - mix->GetTransitionDuration(), end, true);
    }
}

bool SQVRCommandSettings::SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber,
                                      const SLayerMix& mix, bool custom)
{
    SMixParam* target = AsMixPoint(point);
    if (QVRCommandControllerSettingsMixTrackOf(target) == nullptr)
        return false;
    const bool changed = Stepped(m_Commands, "UNDO_MIX_CHANGE", [&] {
        return m_Commands.SCommandController::SetMixLayer(*target, mixNumber, mix, custom);
    });
    if (changed)
        AutoAudition(target->GetStart(false), target->GetEnd(false), true);
    return changed;
}

bool SQVRCommandSettings::RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points)
{
    bool any = false;
    for (const std::shared_ptr<SParamBase>& point : points)
        if (point != nullptr && point->GetParentTrack() != nullptr)
            any = point->GetParentTrack()->DetachParam(point) || any;
    return any;
}

void SQVRCommandSettings::SelectParamBase(const std::shared_ptr<SParamBase>& point, bool /*selected*/)
{
    // Every caller asks for the point to be selected.
    if (point == nullptr || point->IsSelected())
        return;
    SParamTrackBase* track = point->GetParentTrack();
    if (track == nullptr)
        return;
    if (Project() != nullptr)
    {
        if (track->GetUsage() == SSeqTrackBase::eUsageMix)
            DeselectAll(Project()->GetSelectedMixes());
        else if (track->GetUsage() == kVolumeUsage)
            DeselectAll(Project()->GetSelectedVolumes());
    }
    track->SetOnlyParamSelected(point);
}

void SQVRCommandSettings::SelectMix(const std::shared_ptr<SParamBase>& point, bool selected)
{
    SelectParamBase(point, selected);
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllVolumePoints();
}

// ----- the audition -----

bool SQVRCommandSettings::AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const
{
    const bool playing = m_Commands.IsPlaying();
    if (playing && onlyWhenStopped)
        return false;
    if (!SUserPrefs::Get()->GetAutoAudition())
        return false;
    const STime locate = start < STime(kAuditionMargin) ? STime(0.0) : start - STime(kAuditionMargin);
    m_Commands.StopPlaying();
    bool ranged = false;
    if (end > STime(0.0) && !playing)
    {
        m_Commands.SetPlayRange(SRangeTime(start, end + STime(kAuditionMargin)));
        ranged = true;
    }
    m_Commands.PlayheadLocateAbsolute(locate, true, true);
    m_Commands.StartPlaying(ranged);
    return true;
}
