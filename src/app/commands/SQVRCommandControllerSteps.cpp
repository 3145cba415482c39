// The element edits of a timeline document that override the base's operations: each runs the
// base's edit inside one undo step, kept when the edit changed something.

#include "app/commands/SQVRCommandController.h"

#include "app/commands/SUndoStep.h"
#include "sequence/cues/SSeqElementSmart.h"

// ----- element settings and extents -----

bool SQVRCommandController::SetBeginningOnElement(SElementBase* element, bool on)
{
    // The base's result serves twice: it decides whether the step is kept, and it goes back to the
    // caller.
    return Stepped(*this, "UNDO_BLOCK_SETTINGS",
                   [&] { return SCommandController::SetBeginningOnElement(element, on); });
}

bool SQVRCommandController::SetEndingOnElement(SElementBase* element, bool on)
{
    return Stepped(*this, "UNDO_BLOCK_SETTINGS",
                   [&] { return SCommandController::SetEndingOnElement(element, on); });
}

bool SQVRCommandController::SetLoopableOnElement(SElementBase* element, bool on)
{
    return Stepped(*this, "UNDO_BLOCK_SETTINGS",
                   [&] { return SCommandController::SetLoopableOnElement(element, on); });
}

bool SQVRCommandController::SetVariationOnElement(SSeqElementSmart& element, long index)
{
    // The audition must wait for this call to return, so that the step is finished before playback
    // is touched.
    const bool changed = Stepped(*this, "UNDO_BLOCK_SETTINGS",
                                 [&] { return SCommandController::SetVariationOnElement(element, index); });
    // An unchanged variation is not played again. The extent is taken after the edit, so the new
    // variation's length counts.
    if (changed)
        AutoAudition(element.GetStart(), element.GetEnd(), true);
    return changed;
}

bool SQVRCommandController::ElementExtendLeft(const SElementPtr& element, const STime& offset)
{
    // The SCommandController qualifier is essential: without it the lambda would call this
    // override again and never reach the base's edit.
    return Stepped(*this, "UNDO_BLOCK_EXTEND",
                   [&] { return SCommandController::ElementExtendLeft(element, offset); });
}

bool SQVRCommandController::ElementExtendRight(const SElementPtr& element, const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_EXTEND",
                   [&] { return SCommandController::ElementExtendRight(element, offset); });
}

bool SQVRCommandController::SlideElements(SSeqTrackBase* track, const STime& offset)
{
    // Uses the same key as SlideSelectedElements, so moving a track's elements and moving the
    // selected ones show one undo name.
    return Stepped(*this, "UNDO_BLOCK_MOVE",
                   [&] { return SCommandController::SlideElements(track, offset); });
}

bool SQVRCommandController::SlideSelectedElements(const STime& offset)
{
    return Stepped(*this, "UNDO_BLOCK_MOVE",
                   [&] { return SCommandController::SlideSelectedElements(offset); });
}

bool SQVRCommandController::SetSectionOnElement(SSeqElementSmart& element, const SString& section)
{
    // Carries the base's answer out of the lambda, whose own return value only controls the step.
    bool changed = false;
    Stepped(*this, "UNDO_SECTION_CHANGE", [&] {
        changed = SCommandController::SetSectionOnElement(element, section);
        // The constant true asks for the step to be kept whatever the base reported; the caller
        // learns the real outcome from the captured variable.
        return true;
    });
    return changed;
}

// ----- mixes -----

bool SQVRCommandController::SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn)
{
    // The warn flag goes to the base untouched, and a false from there leaves no step.
    return Stepped(*this, "UNDO_MIX_CHANGE",
                   [&] { return SCommandController::SetEntireElementMix(element, mixNumber, warn); });
}
