#pragma once
// The store preview's one lane: the cue the Curator is previewing, drawn as a block with its
// waveform, its block marks and its name. It picks the cue from the track changes of the
// Curator's private project and never edits anything.

#include <memory>

#include "app/controllers/SProjectMessageListener.h"
#include "timeline/framework/STimelineItemScale.h"

class SElementBase;
class SSeqTrackEdit;
class SStorePreviewSource;

class SStorePreviewItem : public STimelineItemScale, public SProjectMessageListener
{
public:
    static constexpr long kLaneHeight = 145;

    /** Loads the four block-mark pictures when no lane has yet; values from −0.8 to 0.8. */
    SStorePreviewItem();
    ~SStorePreviewItem() override;

    /** 145 rows, margins 1, the lane background, the show-wave preference, the Curator found. */
    void Initialize() override;
    void DrawBack(SDraw& draw, const SRect& area) const override;

    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnWaveDataLoaded(SSoundFile* file) override;
    bool OnShowWaveData() override;

    const std::shared_ptr<SElementBase>& GetShownElement() const noexcept { return m_pElement; }
    bool IsShowWave() const noexcept { return m_bShowWave; }

    /**
        Whether the first element of a track is what the preview shows: its sound file is the
        cue's preview, or the file names a catalogue cue found through the source and lies on a
        group track (a multi-layer cue) or an audio track (any other cue).
    */
    static bool IsPreviewableElement(const SElementBase& element, const SSeqTrackBase& track,
                                     SStorePreviewSource* source);

    /** Frees the block-mark pictures (at shut-down). */
    static void StaticPurge();

private:
    /** The Curator's project controller, looked up the first time it is needed. */
    SProjectController* FindProjectController() const;
    void DrawWaveData(SDraw& draw, SElementBase& element, const SRect& block, const SRect& area) const;
    void DrawParticles(SDraw& draw, SElementBase& element, const SRect& block, const SRect& area,
                       long& textOffset) const;

    mutable SStorePreviewSource* m_pSource = nullptr;
    mutable SProjectController* m_pProjectController = nullptr;
    std::shared_ptr<SElementBase> m_pElement;
    bool m_bShowWave = true;

    struct BlockMarks;
    static std::unique_ptr<BlockMarks> s_pMarks;
};
