#include "app/comm/MApplicationModalMode.h"

#include "JuceHeader.h"

namespace
{
int s_Mode = MApplicationModalMode::kNone;
} // namespace

int MApplicationModalMode::Get()
{
    return s_Mode;
}

void MApplicationModalMode::Set(int mode)
{
    s_Mode = mode;
}

bool MApplicationModalMode::AbortRunningModalLoop()
{
    auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return false;
    // Index 0 is the most recently entered modal component: the loop that runs now.
    juce::Component* innermost = manager->getModalComponent(0);
    if (innermost == nullptr)
        return false;
    innermost->exitModalState(0);
    return true;
}
