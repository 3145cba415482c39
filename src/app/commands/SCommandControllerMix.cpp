// The mix points of assembled cues: a whole element's mix, one point's layer mix or preset.

#include "app/commands/SCommandController.h"

#include "sequence/elements/SElementBase.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** The live mix track of a point; the callers hold the point of the model, never a copy. */
SMixTrack* MixTrackOf(const SMixParam& point)
{
    // Null when the point has no parent track or the parent is not a mix track; both SetMixLayer
    // overloads then return false.
    return dynamic_cast<SMixTrack*>(point.GetParentTrack());
}
} // namespace

// Works only on an element group that lies on a group track. False means that no mix was changed,
// which includes an element of the wrong kind.
bool SCommandController::SetEntireElementMix(const SElementBase& element, unsigned long number, bool warn)
{
    const SSeqTrackEdit* track = element.GetTrack();
    if (track == nullptr || !track->IsUsage(SSeqTrackBase::eUsageGroup))
        return false;
    // The message only informs: no answer is read, and the reset goes on.
    if (warn)
        SMessageDialog::Get()->ShowMessageOnce("WARN_MIX_TRACK_RESET", SMessageDialogBase::kTellMixTrackReset);
    const auto* group = dynamic_cast<const SElementGroup*>(&element);
    SMixTrack* mixes = group != nullptr ? group->GetMixTrackAsMix() : nullptr;
    if (mixes == nullptr)
        return false;
    const bool changed = mixes->SetToMixNumber(number);
    // Touch is called only for a reported change, so a call without effect does not count as an
    // edit.
    if (changed)
        Touch();
    return changed;
}

bool SCommandController::SetMixLayer(const SMixParam& point, unsigned long layer, const SLayerMix& mix, bool allLayers)
{
    SMixTrack* track = MixTrackOf(point);
    if (track == nullptr)
        return false;
    // With allLayers set the layer argument is ignored and -1, as the largest unsigned value, is
    // passed in its place.
    const unsigned long number = allLayers ? static_cast<unsigned long>(-1) : layer;
    // The cast writes to the live point behind the read-only view, so a copy must not be passed
    // in.
    const bool changed = track->SetLayerInfo(const_cast<SMixParam&>(point), mix, number, allLayers);
    if (changed)
        Touch();
    return changed;
}

bool SCommandController::SetMixLayer(const SMixParam& point, unsigned long number)
{
    SMixTrack* track = MixTrackOf(point);
    if (track == nullptr)
        return false;
    const bool changed = track->SetToMixNumber(const_cast<SMixParam&>(point), number);
    if (changed)
        Touch();
    return changed;
}
