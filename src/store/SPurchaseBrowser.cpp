/*
 * Answers cart and upgrade requests with kStoreNotAvailable, whatever the cue, and fetches no
 * licences.
 */
#include "store/SPurchaseBrowser.h"

long SPurchaseBrowserBase::AddCueToCart(const SCueInfo&, juce::Component*)
{
    return kStoreNotAvailable;
}

long SPurchaseBrowserBase::UpgradeCue(const SCueInfo&, juce::Component*)
{
    return kStoreNotAvailable;
}

void SPurchaseBrowserBase::GetAllMusicLicenses()
{
}
