#pragma once

#include <string>

#include "JuceHeader.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "ui/components/SBusyIcon.h"

/**
    The store window: the web view over its whole inside, the busy picture in the bottom strip,
    and the page relay that feeds the view. It serves one store browser at a time (attached for
    a visible request) and is kept hidden on its blank page between requests, so a later request
    loads its page in a view and page process that already run.
*/
class SStoreWebBrowser::Window : public juce::DocumentWindow
{
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 720;
    static constexpr int kStripHeight = 24;

    Window();
    ~Window() override;

    /** The request the window serves from now on: its page events go to that browser, and the
        addresses loaded and reported start again. */
    void Attach(SStoreWebBrowser& owner);
    /** The request has ended: no page event goes anywhere until the next one attaches. */
    void Detach();
    SStorePageRelay& GetRelay() { return *m_Relay; }
    /** Whether the view may serve another request: its page process answers, and the blank page
        it was left on has been loaded and everything of the earlier page cleared. Waits for the
        page process's answer (it comes at once from its supervisor) within 10 s. */
    bool CanServeAgain();
    bool IsPageGone() const;
    /** Whether the view has a page to show: its page process sent its window (every start of
        it may end before that). A view without one is sent nothing: no process reads it. */
    bool HasPage() const;

    void closeButtonPressed() override;

    /** Loads a relay address (or "about:blank") in the view. */
    void Load(const std::string& address);
    void Stop();
    /** Lets the view's page process go quiet before the window goes: it is asked to send nothing
        more (the toolkit's view waits for its reader thread in its destructor, and a reader
        holding an event waits for the main thread). True when the quiet came (its supervisor
        answers for the page) before the 10 s limit. */
    bool Drain();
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

    SStoreWebBrowser* m_pOwner = nullptr;
    std::unique_ptr<SStorePageRelay> m_Relay;
    std::unique_ptr<Inside> m_Inside;
    bool m_bActive = false;
    bool m_bClosed = false;
    juce::StringArray m_Loaded;
    juce::StringArray m_Reported;
};
