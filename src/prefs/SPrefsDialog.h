#pragma once

#include <array>
#include <memory>

#include "prefs/SPrefsPanelBase.h"

class SGeneralPrefsHost;

/**
    The preferences window: a row of eight page buttons across the top and, below a grey line,
    the page whose button is selected. The main window keeps one for its whole life and shows
    it again and again, so it reopens on the page shown last. Main thread.
*/
class SPrefsDialog final : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int kNumPages = 8;

    /** The General page asks the host (not owned, may be null) about the layout and the sound engine. */
    explicit SPrefsDialog(SGeneralPrefsHost* host = nullptr);
    ~SPrefsDialog() override;

    /** Opens the window, 575 × 540, on the current page (non-blocking). */
    void Show();
    /** Sizes the window and launches a modal dialog around it that does not own it. */
    void showInDialogBox(const juce::String& title, int width, int height, juce::Colour background);

    void addSettingsPage(const juce::String& name, const juce::Drawable* normal, const juce::Drawable* over,
                         const juce::Drawable* selected);
    /** The page of that exact name, or null. */
    SPrefsPanelBase* getComponentForPage(const juce::String& name) const;
    void setCurrentPage(const juce::String& name);

    const juce::String& GetCurrentPageName() const { return m_sCurrentPage; }
    SPrefsPanelBase* GetCurrentPage() const { return m_pCurrentPage; }
    juce::DrawableButton* GetPageButton(int index) const { return m_Buttons[index]; }
    int GetNumPageButtons() const { return m_Buttons.size(); }
    /** The dialog window around it while it shows, or null. */
    juce::DialogWindow* GetDialogWindow() const;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void parentHierarchyChanged() override;

private:
    void buttonClicked(juce::Button* button) override;

    std::array<std::unique_ptr<juce::DrawableImage>, 2 * kNumPages> m_Images;
    std::array<std::unique_ptr<SPrefsPanelBase>, kNumPages> m_Pages;
    juce::String m_sCurrentPage;
    SPrefsPanelBase* m_pCurrentPage = nullptr;
    juce::OwnedArray<juce::DrawableButton> m_Buttons;
    int m_iButtonSize = 70;
};
