#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "assembly/kelo/KeloVersions.h"
#include "sequence/groups/SElementGroup.h"

class SBlockInfo;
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

    // ----- timing control (SSeqElementSmartTiming.cpp) -----
    // Edits of the arrangement section by section, in element time. Each rebuilds the
    // arrangement from an unchanged head, a newly searched middle and, under the section lock,
    // an unchanged tail, and makes it the custom variation.

    /** Focuses the slot when it is in use, else slot 0; raises 0x30. */
    void SetFocusedSlot(long slot);
    /** The focused slot's start; 0 when it is not in use. */
    STime GetFocusedSlotTime() const;
    /** Turns the lock on at slot (−1: the focused slot) or off; raises 0x20. */
    void SetSectionLock(bool on, long slot);
    /** The lock slot's start while the lock holds a slot in use; else 0. */
    STime GetSectionLockTime() const;
    /** "Protect: " and the protected (or focused) block's name; false, out untouched, when there is nothing to say. */
    bool GetSectionLockInfo(SString& out);
    /** The sections the focused slot may take (the section heads), current = the focused slot's entry. */
    std::vector<SBlockInfo*> GetSectionChoices(long& current);
    /** Makes the focused slot start the named section; false without an arrangement or focused slot. */
    bool SetSectionRequest(const SString& name);
    bool SetSectionRequest(const SString& name, bool unused);
    /** The block the section after slot k's should start with; 0 without an arrangement or slot. */
    long RecommendBlockForSlot(long slot);
    /** The section to request when slot k's section is dragged to t: empty unless one lies three or more blocks on. */
    SString GetNextTCSegment(long slot, const STime& t);
    /**
        Makes a section start at slot k near t with block (−1: the slot's block), keeping the
        slots from keepFrom on (0: the lock slot while the lock is on); with fitEnding and
        autoAdjust, tries every section choice but excludeBlock for the best ending. snapMode
        2 snaps to any beat, others to bar starts.
    */
    void NewSectionForSlot(long slot, const STime& t, long block, long keepFrom, long excludeBlock, bool fitEnding,
                           bool autoAdjust, long snapMode);
    /** The drag of a section mark: first the next section when the drag went far, then the edit with ending fit. */
    void NewSectionForSlotAutoAdjust(long slot, const STime& t, long block, long keepFrom, long snapMode);

    /** Anywhere while timing control is on, else at least 2.5 s inside either end (track time). */
    bool CanRazor(const STime& t) const override;
    /** With timing control, splits the slot at t inside the arrangement and returns null; else the element is cut. */
    SElementPtr Razor(const STime& t, bool copy) override;
    /** Dragging a section mark moves the section (shift: to any beat, else to bar starts). True always. */
    bool SlideParticle(const SParticle& particle, const STime& t, const SBitFlags& keys) override;
    /** Section mark: focus, with command the next section; slot box: its mark and focus, with command the lock. */
    bool ClickParticle(const SParticle& particle, const SBitFlags& keys) override;
    bool IsParticleSelected(const SParticle& particle) const;
    bool IsParticleLocked(const SParticle& particle) const;
    bool IsParticleActive(const SParticle& particle) const;
    /** The name of the block in the particle's slot; empty without block information. */
    SString GetParticleLabel(const SParticle& particle) const;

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

protected:
    /** An arrangement of another blocking than the new file's is searched again on the new one. */
    void SourceFileChanged() override;

private:
    /** Forgets the versions so that the next pass builds them again. */
    void ResetVersions();
    /** Drops the current arrangement; a custom one that is current goes with it. */
    void DiscardArrangement();
    /** Puts in the version for the duration now held, as a load of the element finds it. */
    void InstallVersionForDuration();
    /** An arrangement read from a `KeloSlotArray` node on the cue's blocking; null when it does not fit the blocking. */
    std::shared_ptr<KELO> ReadArrangement(SXMLBase& xml, DOMNode* slots, unsigned long version) const;
    /** Re-fits the custom arrangement to the duration from its first block. */
    void RefitCustomArrangement();
    /** The cue's blocking; null without one. */
    const SCueBlockingInfo* Blocking() const;
    /** Whether the cue's blocking carries beats. */
    bool HasBeatData() const;
    /** Block n of the blocking; null when there is none. */
    const SBlockInfo* BlockOf(long n) const;
    /** The edit point nearest t on the beats of the slot holding it; quantise tells whether cuts snap to the beat grid instead. */
    STime SnapEditPoint(const STime& t, long snapMode, bool& quantise) const;
    /** The ending fit of NewSectionForSlot: the section choice whose arrangement ends nearest the length. */
    void FitEnding(long excludeBlock);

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
