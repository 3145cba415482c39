#include "ui/controls/tables/MFirstClickTableView.h"

// Hears every press inside the table, rows and header alike, before the table handles it.
class MFirstClickTableView::Watch final : public juce::MouseListener
{
public:
    explicit Watch(MFirstClickTableView& owner) : m_Owner(owner) {}

    void mouseDown(const juce::MouseEvent&) override
    {
        // The press has given the window the keyboard focus already when the table takes it;
        // a window that is not the front one of the program's windows is the one not active.
        juce::Component* window = m_Owner.getTopLevelComponent();
        if (window == nullptr || window->getPeer() == nullptr)
            return;
        juce::Desktop& desktop = juce::Desktop::getInstance();
        const bool front = desktop.getNumComponents() > 0 && desktop.getComponent(desktop.getNumComponents() - 1) == window;
        if (!front || !window->getPeer()->isFocused())
            window->toFront(true);
    }

private:
    MFirstClickTableView& m_Owner;
};

MFirstClickTableView::MFirstClickTableView(const juce::String& componentName, juce::TableListBoxModel* model)
    : juce::TableListBox(componentName, model), m_pWatch(std::make_unique<Watch>(*this))
{
    addMouseListener(m_pWatch.get(), true);
}

MFirstClickTableView::~MFirstClickTableView()
{
    removeMouseListener(m_pWatch.get());
}
