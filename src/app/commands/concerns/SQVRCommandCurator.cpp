// What a timeline document asks of the Curator search: its selected cue shown there, and the
// start and length to search for.

#include "app/commands/concerns/SQVRCommandCurator.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SQVRCommandServices.h"
#include "foundation/types/SCuratorShowStruct.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** The library cue an element's sound file names; 0 for none. */
long QVRCommandCuratorCueIdOf(const SElementBase& element)
{
    const SSoundFile* file = element.GetSourceFile();
    return file != nullptr ? file->GetCueID() : 0;
}
} // namespace

void SQVRCommandCurator::SetCuratorStartAndLength(const STime& start, const STime& length) const
{
    SCuratorShowStruct request;
    request.m_lKind = SCuratorShowStruct::kStartAndLength;
    request.m_Start = start;
    request.m_Length = length;
    if (SQVRCommandServices* application = Services())
        application->ShowInCurator(request);
}

bool SQVRCommandCurator::IsEnabledShowInCurator()
{
    if (Project() == nullptr)
        return false;
    const SElementList& selected = Project()->GetSelectedElements();
    // A placeholder has no sound file, and a user's own file names no cue: neither can be shown.
    return selected.size() == 1 && (selected.front()->GetType() & SElementBase::eElementSmart) != 0 &&
           QVRCommandCuratorCueIdOf(*selected.front()) > 0;
}

bool SQVRCommandCurator::ShowInCurator()
{
    // As the menu offers it: one assembled cue of a library cue.
    if (!IsEnabledShowInCurator())
        return false;
    const SElementPtr element = m_Commands.GetFirstSelectedElement();
    SCuratorShowStruct request;
    request.m_lKind = SCuratorShowStruct::kShowCue;
    request.m_lCueId = QVRCommandCuratorCueIdOf(*element);
    if (SQVRCommandServices* application = Services())
        application->ShowInCurator(request);
    return true;
}
