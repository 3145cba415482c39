#pragma once
// Loads an HTML string into a web view in one call.

#include "JuceHeader.h"

class MWebKitWrapper
{
public:
    /** Loads the HTML into the view's page with no base address (relative links lead nowhere). */
    static void LoadWebView(juce::WebBrowserComponent& view, const juce::String& html);
    /**
        The address that carries the HTML: a data address of its UTF-8 text in base 64, so that
        no character of the page ("#", "%", non-ASCII letters) cuts or changes it.
    */
    static juce::String HTMLAddress(const juce::String& html);
};
