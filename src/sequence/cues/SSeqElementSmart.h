#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "assembly/kelo/KeloVersions.h"
#include "sequence/groups/SElementGroup.h"

struct SKeloSlot;

/**
    The assembled cue: a library cue re-arranged to fit the element's length. The element asks
    the assembly engine for its versions, one arrangement per beginning block of the cue that
    fits the duration, and plays one of them, or an arrangement the user edited (the custom
    variation), as one clip per slot. The arrangement is built lazily: flag, duration and
    version changes discard it and raise a content change, and the next handled change
    (PerformElementChangedTasks) builds the versions when needed and installs the chosen one.

    Version index: 0 … n−1 a preset version, n the custom arrangement, −1 when nothing fits.
    While the custom variation plays, the custom and the current arrangement are one object;
    while a preset plays, the current arrangement is a private copy of it and an earlier custom
    arrangement may be held for reselection. Main thread only.
*/
class SSeqElementSmart : public SElementGroup
{
public:
    static constexpr unsigned long kBeginningFlag = 0x10;
    static constexpr unsigned long kEndingFlag = 0x20;
    static constexpr unsigned long kLoopFlag = 0x40;
    /** The shortest duration of an assembled cue. */
    static constexpr double kMinDuration = 1.6;
    /** The name shown when no arrangement fits. */
    static const char16_t* const kNoVariationsName;

    SSeqElementSmart();
    ~SSeqElementSmart() override;

    /**
        A new assembled cue of the file: a duration under 1 s becomes the user's default
        length; with withMixTrack, its mix track for the file.
    */
    static std::shared_ptr<SSeqElementSmart> Make(const STime& duration, SSoundFile* cueFile, bool withMixTrack);

    SElementPtr MakeCopy() const override;
    eElementType GetType() const override { return eElementSmart; }
    bool CanSmartRazor() const override { return m_pCurrent != nullptr; }
    bool CanSmartExtend() const override { return true; }
    /** The cue as its blocks, on a new track of their own; null without an arrangement. */
    std::unique_ptr<SSeqTrackEdit> SmartRazor() override;
    /** Ending and loopable exclude each other; any change discards the arrangement and the versions. */
    bool SetFlag(unsigned long mask, bool on) override;
    /** At least 1.6 s; a change re-fits a custom variation, or discards the arrangement. */
    bool SetDuration(const STime& duration) override;
    bool UserMayControlQuickFades() const override { return !IsPlaceHolder(); }
    /** The base fade, or the arrangement's fade-out when longer. */
    STime CalcRightFadeLength() const override;
    long GetNumSoundClips() const override;
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;
    void GenerateParticles() override;
    /** Builds the versions when needed and installs the chosen arrangement. */
    void PerformElementChangedTasks() override;
    /** Rebuilds the layer track's blocks under the element (bit 1), then the mix (bit 2). */
    void PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer, bool insert) override;
    STime GetSoundClipTimings(long index, SSoundClip& clip) const override;
    /** Assembled cues name no blocks on their own. */
    bool AutoNameBlockAllowed() const { return false; }

    /** Builds the versions for the duration and flags; their number, 0 when none or skipped. */
    long GenerateVersions();
    long GetNumOfVersions();
    /** Chooses a version by index (n: the custom arrangement); false when it is already chosen. */
    bool ChooseVersion(long index);
    /** Chooses the first preset version that starts with the block; false when none does. */
    bool ChooseVersionUsingBlockNum(long block);
    bool IsVersionStartingBlockNum(long block) const;
    void SetVersionIndex(long index) { m_lVersionIndex = static_cast<std::int32_t>(index); }
    long GetVersionIndex() const { return m_lVersionIndex; }
    SString GetNthVersionName(unsigned long n) const;
    /** The length of the last used slot of preset version n; 0 when there is none. */
    STime GetNthVersionEndLength(unsigned long n) const;

    bool HasCustomVariation() const { return m_pCustom != nullptr; }
    bool IsCustomVariation() const { return m_bCustomVariation; }
    /** Makes the current arrangement the custom variation, or forgets a held one. */
    void MakeCustomVariation(bool on);
    /** The custom arrangement's name followed by " *"; false without one. */
    bool GetCustomVariationInfo(SString& out) const;

    bool IsTimingControlEnabled() const { return m_bTimingControl; }
    void SetTimingControlEnabled(bool on);
    bool IsTimingControlAllowed() const { return !IsPlaceHolder(); }
    long GetFocusSlot() const { return m_lFocusSlot; }
    void SetFocusSlot(long slot) { m_lFocusSlot = static_cast<std::int32_t>(slot); }
    bool IsSectionLocked() const { return m_bSectionLock; }
    long GetLockSlot() const { return m_lLockSlot; }

    /** Raises the flags (deferred), marks the range for the redraw and the particles stale. */
    void SetChangeFlags(unsigned long flags);
    /** The blocks of the arrangement that sound in the layer (0: all), on a new track; null without one. */
    std::unique_ptr<SSeqTrackEdit> BustForLayers(long layer) const;
    /** The beats of the slot's block and the blocks after it, up to the slot's source end. */
    void GetBeatDataInSlotRange(const SKeloSlot& slot, std::set<std::pair<STime, unsigned long>>& out) const;

    /** The arrangement that plays; null when none. */
    const KELO* GetArrangement() const { return m_pCurrent.get(); }
    KELO* GetArrangement() { return m_pCurrent.get(); }
    const KeloVersions& GetVersions() const { return m_Versions; }
    bool VersionsFailed() const { return m_bVersionsFailed; }

private:
    /** Forgets the versions so that the next pass builds them again. */
    void ResetVersions();
    /** Drops the current arrangement; a custom one that is current goes with it. */
    void DiscardArrangement();
    /** Re-fits the custom arrangement to the duration from its first block. */
    void RefitCustomArrangement();

    bool m_bTimingControl = false;
    bool m_bCustomVariation = false;
    bool m_bSectionLock = false;
    std::int32_t m_lLockSlot = 0;
    std::int32_t m_lFocusSlot = 0;
    // The custom and the current arrangement share one object while the custom variation plays.
    std::shared_ptr<KELO> m_pCustom;
    std::shared_ptr<KELO> m_pCurrent;
    std::int32_t m_lVersionIndex = 0;
    KeloVersions m_Versions;
    bool m_bVersionsFailed = false;
};
