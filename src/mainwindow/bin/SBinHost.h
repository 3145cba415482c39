#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"

class SCommandChain;
class SSoundFile;

/**
    What the Bin tab asks of the window that holds it: the inspector's bin page shown and told
    the selected files, the tab's text, the command manager its context menus are made of, and
    the command chain its table is a target of. The main window answers. Main thread.
*/
class SBinHost
{
public:
    virtual ~SBinHost() = default;
    /** The inspector shows its bin page (the bin took the focus). */
    virtual void ShowBinInspector() = 0;
    /** The bin's selected files, in row order, for the inspector's bin page. */
    virtual void BinSelectionChanged(const std::vector<std::shared_ptr<SSoundFile>>& files) = 0;
    /** The Bin tab's text ("Bin (n)"). */
    virtual void BinTabTextChanged(const juce::String& text) = 0;
    /** The command manager of which the context menus are made and which performs their items. */
    virtual juce::ApplicationCommandManager& GetBinCommands() = 0;
    /** The chain the bin's table asks for the target it passes the commands it does not answer to. */
    virtual SCommandChain& GetBinCommandChain() = 0;
};
