/*
 * Serves as the draggable row boundary and remembers the last focused player; the layout answer is
 * worked out on each call from the current width and the user's preference.
 */
#include "mainwindow/panels/SControlBarPlaceholder.h"

#include "foundation/prefs/SUserPrefs.h"
#include "ui/look/SColorMgr.h"

SControlBarPlaceholder::SControlBarPlaceholder(juce::StretchableLayoutManager* layout, int item)
    : juce::StretchableLayoutResizerBar(layout, item, false)
{
    setName("Control Bar");
}

SControlBarPlaceholder::~SControlBarPlaceholder() = default;

bool SControlBarPlaceholder::IsWideLayout()
{
    return getWidth() >= kWideLayoutMinimum && SUserPrefs::Get()->GetAllowWideLayout();
}

void SControlBarPlaceholder::PlayerGone(const STransportInterface* player)
{
    // Only the holder's own departure clears the pointer, which would otherwise dangle; another
    // player leaving does not disturb the focus.
    if (player != nullptr && player == m_pFocusedPlayer)
        m_pFocusedPlayer = nullptr;
}

bool SControlBarPlaceholder::OnPlayerFocused(STransportInterface* player)
{
    m_pFocusedPlayer = player;
    return true;
}

void SControlBarPlaceholder::paint(juce::Graphics& g)
{
    g.fillAll(kControlBarColor);
    g.setColour(kDimTextColor);
    g.setFont(13.0f);
    g.drawText("Control Bar", getLocalBounds(), juce::Justification::centred, false);
}
