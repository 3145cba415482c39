#pragma once
// A table in a window of its own whose first click already acts: a press on the table while its
// window is not the active one brings the window to the front and makes it active, and the same
// press selects or clicks the row as usual, so the user never clicks once to wake the window.

#include <memory>

#include "JuceHeader.h"

class MFirstClickTableView : public juce::TableListBox
{
public:
    explicit MFirstClickTableView(const juce::String& componentName = {}, juce::TableListBoxModel* model = nullptr);
    ~MFirstClickTableView() override;

private:
    class Watch;
    std::unique_ptr<Watch> m_pWatch;
};
