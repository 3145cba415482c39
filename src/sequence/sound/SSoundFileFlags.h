#pragma once

#include <cstdint>

#include "foundation/types/SBitFlags.h"

/**
    The usage word of a sound file: which parts of the program hold it open, and what kind of
    file it is. Only the low eight bits keep a file open; the hit-file and preview bits describe
    it. The request bit 0x10000 travels only in requests (a flags value given to the registry
    carries it as a mark of its own, AcceptsPreview) and is never stored in the word.
*/
class SSoundFileFlags : private SBitFlags
{
public:
    enum eSoundFileFlag : std::uint32_t
    {
        eProjectFile = 0x1,      ///< used by an ordinary project; listed in the bin
        eCuratorFile = 0x2,      ///< used by the Curator's private one-cue project
        eCountedUse = 0x4,       ///< closes once no element uses it
        eTemporaryProject = 0x8, ///< used by a temporary project
        eHitFile = 0x100,        ///< lies inside the hit-files folder
        eCuePreview = 0x200,     ///< the downloaded preview of a cue that is not owned
        eAcceptPreview = 0x10000 ///< request only: a cue's preview will do
    };

    /** The bits that keep a file open. */
    static constexpr std::uint32_t kKeepOpenMask = 0xFF;

    SSoundFileFlags() = default;
    /** The word's bits; 0x10000 becomes the request mark. */
    explicit SSoundFileFlags(std::uint32_t flags) : m_bAcceptPreview((flags & eAcceptPreview) != 0)
    {
        SetFlag(flags, true);
    }
    SSoundFileFlags(const SSoundFileFlags&) = default;
    SSoundFileFlags& operator=(const SSoundFileFlags&) = default;
    ~SSoundFileFlags() override = default;

    /** Sets or clears the mask's bits, the request bit left out; returns whether the word changed. */
    bool SetFlag(unsigned long mask, bool on) override;

    /** The usage word. */
    std::uint32_t GetUsageFlags() const { return m_Flags; }
    /** Whether any bit of the mask is set. */
    bool HasUsageFlag(std::uint32_t mask) const { return (m_Flags & mask) != 0; }
    /** Whether the request accepts a cue's preview (and any kind of source in a look-up). */
    bool AcceptsPreview() const { return m_bAcceptPreview; }
    void SetAcceptPreview(bool accept) { m_bAcceptPreview = accept; }
    /** Whether any of the low eight bits is set, so that the file stays open. */
    bool IsKeptOpen() const { return (m_Flags & kKeepOpenMask) != 0; }

private:
    bool m_bAcceptPreview = false;
};
