/*
 * Walks the slots of an arrangement in order, looks up the library block each one names and adds a
 * matching element to the track. Slots without a block, or with one that is silent in the asked
 * layer, are passed over, so the track can gain nothing although the result is true.
 */
#include "sequence/cues/SKeloSequence.h"

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/kelo/KELO_New.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/tracks/SSeqTrackEdit.h"

bool SKeloSequence::MakeSequence(const KELO_New& arrangement, SSeqTrackEdit& track, const STime& start, long layer)
{
    if (arrangement.GetLength() == STime(0.0))
        return false;
    const SStSuspendChanges quiet;
    const long used = arrangement.GetNumSourceClips();
    const bool onGroup = track.IsUsage(SSeqTrackBase::eUsageGroup);
    for (long i = 0; i < used; ++i)
    {
        const SKeloSlot* slot = arrangement.GetSlot(i);
        const SBlockInfo* block = slot != nullptr ? arrangement.GetBlockInfo(slot->blockNum) : nullptr;
        if (block == nullptr || (layer != 0 && block->IsLayerSilence(layer)))
            continue;
        std::shared_ptr<SSeqElementBlock> element =
            SSeqElementBlock::MakeFromCueBlocking(arrangement.GetBlocking(), slot->blockNum, onGroup);
        if (element == nullptr)
            continue;
        element->SetSourceRange(slot->sourceRange.GetStart(), slot->sourceRange.GetEnd());
        // SetSourceRange leaves the base class duration at the block's full length. The override
        // would compare against the new range, see no change and return early, so the base is set
        // directly.
        element->SElementBase::SetDuration(element->GetDuration());
        if (i == used - 1 && arrangement.GetFadeableLength() > STime(0.0))
            element->SetRightFadeLength(arrangement.GetFadeableLength());
        track.AddElement(element, start + slot->slotRange.GetStart());
    }
    return true;
}
