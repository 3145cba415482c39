#pragma once

#include <string>

#include "JuceHeader.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "ui/components/SBusyIcon.h"

/** The store window: the web view over its whole inside, the busy picture in the bottom strip. */
class SStoreWebBrowser::Window : public juce::DocumentWindow
{
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 720;
    static constexpr int kStripHeight = 24;

    Window(SStoreWebBrowser& owner, SStorePageRelay& relay);
    ~Window() override;

    void closeButtonPressed() override;

    /** Loads a relay address (or "about:blank") in the view. */
    void Load(const std::string& address);
    void Stop();
    /** Lets the view's page process go quiet before the window goes: the page is cleared, and
        the page process is asked to send nothing more (the toolkit's view waits for its reader
        thread in its destructor, and a reader holding an event waits for the main thread). */
    void Drain();
    void SetActive(bool active) { m_bActive = active; }
    bool IsActive() const { return m_bActive; }
    bool WasClosed() const { return m_bClosed; }
    void ClearClosed() { m_bClosed = false; }

    juce::WebBrowserComponent& GetView();
    /** The addresses the view asked to load, as the rule judged them (for tests and the log). */
    const juce::StringArray& GetLoaded() const { return m_Loaded; }
    /** The main frames reported to the store client, by address. */
    const juce::StringArray& GetReported() const { return m_Reported; }

private:
    class View;
    class Inside;
    friend class View;

    SStoreWebBrowser& m_Owner;
    SStorePageRelay& m_Relay;
    std::unique_ptr<Inside> m_Inside;
    bool m_bActive = false;
    bool m_bClosed = false;
    juce::StringArray m_Loaded;
    juce::StringArray m_Reported;
};
