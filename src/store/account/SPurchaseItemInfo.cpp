/*
 * Cuts a text after its last separator: with '/', "a/b/42" gives "42" and "a/b/" gives an empty
 * text.
 */
#include "store/account/SPurchaseItemInfo.h"

#include "JuceHeader.h"

SString SPurchaseItemInfo::SubStringAfterSeparator(const SString& text, unsigned short separator)
{
    const juce::String whole = text.GetJuceString();
    const int at = whole.lastIndexOfChar(static_cast<juce::juce_wchar>(separator));
    return at < 0 ? text : SString(whole.substring(at + 1));
}
