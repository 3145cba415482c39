// Timing control of a timeline document's selected assembled cue.

#include "app/commands/concerns/SQVRCommandTiming.h"

#include "app/commands/SQVRCommandController.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"

// Looks up the one selected element of the project and reads or switches its timing control. The
// setter and both queries start from the same lookup, so with no project, several selected
// elements or one of another class the setter does nothing and the queries answer false. Switching
// goes through m_Commands, while the queries ask the element.
SSeqElementSmart* SQVRCommandTiming::GetSelectedSmartElement() const
{
    if (Project() == nullptr)
        return nullptr;
    const SElementList& selected = Project()->GetSelectedElements();
    return selected.size() == 1 ? dynamic_cast<SSeqElementSmart*>(selected.front().get()) : nullptr;
}

void SQVRCommandTiming::SetTimingControl(bool on)
{
    if (SSeqElementSmart* element = GetSelectedSmartElement())
        m_Commands.SetCustomizedOnElement(*element, on);
}

bool SQVRCommandTiming::IsTimingControlOn() const
{
    const SSeqElementSmart* element = GetSelectedSmartElement();
    return element != nullptr && element->IsTimingControlEnabled();
}

bool SQVRCommandTiming::IsTimingControlAllowed() const
{
    const SSeqElementSmart* element = GetSelectedSmartElement();
    return element != nullptr && element->IsTimingControlAllowed();
}
