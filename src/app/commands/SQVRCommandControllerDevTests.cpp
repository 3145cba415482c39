// The developer tests of a timeline document's command set, run from the program's developer
// option only.

#include "app/commands/SQVRCommandController.h"

#include "assembly/blocking/SLayerMix.h"

std::optional<SLayerMix> SQVRCommandController::DoCommandTest(long testNumber)
{
    if (testNumber != 1)
        return std::nullopt;
    SLayerMix mix;
    if (const SElementPtr element = GetFirstSelectedElement())
        if (auto* track = dynamic_cast<SSeqTrack*>(element->GetTrack()))
            track->GetLayerVolumeMixAtTime(mix, GetPlayheadTime());
    mix.LogObject();
    return mix;
}
