#pragma once

#include <array>
#include <memory>

namespace juce
{
class Drawable;
}

/**
 * The eight pictures of the cue states drawn in the cue tables (store panel, bin, album
 * preferences), one per icon type of SCueInfo::CalcIconType.
 */
class SCueIcon
{
public:
    /** The singleton, its pictures loaded on first use. */
    static SCueIcon* Get();
    /** Deletes the singleton and its pictures. */
    static void Destroy();

    SCueIcon();
    ~SCueIcon();
    SCueIcon(const SCueIcon&) = delete;
    SCueIcon& operator=(const SCueIcon&) = delete;

    /** The picture of an icon type 1..8 (any other type: single-layer, not owned); owned here, null when unreadable. */
    juce::Drawable* GetIcon(int type) const;

private:
    std::array<std::unique_ptr<juce::Drawable>, 8> m_Icons;
};
