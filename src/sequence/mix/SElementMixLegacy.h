#pragma once

#include <cstdint>

#include "assembly/blocking/SLayerMix.h"
#include "sequence/elements/SElementBase.h"

/**
    The mood marker of older project files ("MoodMarker"): an element of its own that set the
    layer mix from its start on. Reading a version-100 project turns these into mix points of
    the cues under them; they are read, never written beyond the common element part.
*/
class SElementMixLegacy : public SElementBase
{
public:
    SElementMixLegacy();

    SElementPtr MakeCopy() const override;
    eElementType GetType() const override { return eElementMixLegacy; }
    /** The common element part; reading also takes `Mix`, `MixIndex`, `CustomMix` and `TransDuration`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;

    std::int32_t GetMixNumber() const { return m_lMixNumber; }
    void SetMixNumber(std::int32_t number) { m_lMixNumber = number; }
    const SLayerMix& GetMix() const { return m_Mix; }
    void SetMix(const SLayerMix& mix) { m_Mix = mix; }
    bool IsCustom() const { return m_bCustom; }
    void SetCustom(bool custom) { m_bCustom = custom; }
    const STime& GetTransitionDuration() const { return m_TransitionDuration; }
    void SetTransitionDuration(const STime& duration) { m_TransitionDuration = duration; }

private:
    std::int32_t m_lMixNumber = 0;
    SLayerMix m_Mix;
    bool m_bCustom = false;
    STime m_TransitionDuration = 2.0;
};
