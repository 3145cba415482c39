#include "mainwindow/panels/SCommandPanelPlaceholders.h"

#include <algorithm>

SVideoPanelPlaceholder::SVideoPanelPlaceholder() : SPanelPlaceholder("Video", kVideoPanel, true) {}

void SVideoPanelPlaceholder::SetVideoOffset(const STime& offset)
{
    Record(juce::String(offset.GetSeconds(), 3).toStdString().insert(0, "SetVideoOffset "));
}
