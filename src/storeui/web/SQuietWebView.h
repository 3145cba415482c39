#pragma once

#include "JuceHeader.h"

/**
    A toolkit web view that can be let go without a hang: Drain clears its page and asks its
    page process to send nothing more before the view is destroyed (the toolkit's view waits in
    its destructor for a reader thread that may hold an event for the message thread). A view
    derived from this one calls the base's pageFinishedLoading, pageLoadHadNetworkError and
    windowCloseRequest from its own.
*/
class SQuietWebView : public juce::WebBrowserComponent
{
public:
    SQuietWebView();
    ~SQuietWebView() override;

    void pageFinishedLoading(const juce::String& url) override;
    /** True when the page is gone (its process ended); the view then shows no error page. */
    bool pageLoadHadNetworkError(const juce::String& errorInfo) override;
    void windowCloseRequest() override { m_bQuiet = true; }

    /** Loads an address, noting that a blank page is on its way. */
    void Load(const juce::String& address);
    /** Clears the page and lets the page process go quiet, within 10 s. */
    void Drain();
    bool IsPageGone() const { return m_bPageGone; }

private:
    bool m_bBlankLoaded = false;
    bool m_bPageGone = false;
    bool m_bQuiet = false;
};
