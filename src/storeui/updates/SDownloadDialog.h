#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SString.h"

class SDownloadMonitor;

/**
    The download window of background updates: a welcome line, the pack name, a task line, a
    progress line, and Cancel and Resume. It is not modal; the monitor fills it on the
    application's tick. The window is made by the first Show and let go when it is closed.
*/
class SDownloadDialog
{
public:
    explicit SDownloadDialog(SDownloadMonitor& monitor);
    virtual ~SDownloadDialog();
    SDownloadDialog(const SDownloadDialog&) = delete;
    SDownloadDialog& operator=(const SDownloadDialog&) = delete;

    /** Makes the window once and brings it to the front; true when it exists. */
    virtual bool Show(juce::Component* owner);
    virtual void Close();
    virtual bool IsVisible() const;
    virtual bool IsFocused() const;
    virtual void SetCanCancel(bool canCancel);
    virtual void SetCanResume(bool canResume);
    /** The window was closed: it goes, and the monitor is told. */
    virtual void OnClose();
    virtual void OnCancel();
    virtual void OnResume();
    virtual void SetWelcomeText(const SString& text);
    virtual void SetPackName(const SString& text);
    virtual void SetTaskMessage(const SString& text);
    virtual void SetProgressMessage(const SString& text);

    /** The content of the open window, null when none (for tests). */
    class Content;
    Content* GetContent() const;
    juce::DocumentWindow* GetWindow() const;

private:
    class Window;
    SDownloadMonitor& m_Monitor;
    std::unique_ptr<Window> m_Window;
    bool m_bCanCancel = false;
    bool m_bCanResume = false;
};

/** The inside of the download window: four lines and two buttons. */
class SDownloadDialog::Content : public juce::Component, private juce::Button::Listener
{
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 150;

    explicit Content(SDownloadDialog& owner);
    ~Content() override;

    void resized() override;

    juce::Label welcome, packName, task, progress;
    juce::TextButton cancel{"Cancel"}, resume{"Resume"};

private:
    void buttonClicked(juce::Button* button) override;
    SDownloadDialog& m_Owner;
};
