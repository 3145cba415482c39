/*
 * Sets the keep-page option at construction and gives reload an empty body.
 */
#include "ui/controls/web/MWebViewNoContextMenu.h"

MWebViewNoContextMenu::MWebViewNoContextMenu()
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden())
{
}

void MWebViewNoContextMenu::reload()
{
}
