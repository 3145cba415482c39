/*
 * Wraps a page held as a string into a base-64 data address and points the view at it.
 */
#include "ui/controls/web/MWebKitWrapper.h"

void MWebKitWrapper::LoadWebView(juce::WebBrowserComponent& view, const juce::String& html)
{
    view.goToURL(HTMLAddress(html));
}

juce::String MWebKitWrapper::HTMLAddress(const juce::String& html)
{
    // The byte count leaves out the terminating null.
    const juce::MemoryBlock utf8(html.toRawUTF8(), html.getNumBytesAsUTF8());
    return "data:text/html;charset=utf-8;base64," + juce::Base64::toBase64(utf8.getData(), utf8.getSize());
}
