/*
 * Defines the shutdown flag all main windows share, cleared on each construction, and takes the
 * command target from the chain, if any.
 */
#include "app/shell/windows/SMainWindowBase.h"

#include "ui/commands/SCommandChain.h"

bool SMainWindowBase::s_bShuttingDown = false;

SMainWindowBase::SMainWindowBase()
{
    s_bShuttingDown = false;
}

SMainWindowBase::~SMainWindowBase() = default;

juce::ApplicationCommandTarget* SMainWindowBase::GetCommandTarget()
{
    const SCommandChain* chain = GetCommandChain();
    return chain != nullptr ? chain->GetFirstTarget() : nullptr;
}
