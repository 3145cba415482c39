#pragma once

#include "sequence/automation/SParamBase.h"

/** A point of a volume or pan track: the value the curve passes through at its start. */
class SParam : public SParamBase
{
public:
    explicit SParam(const STime& start = 0.0, float value = 0.0f);
    SParam(const SParam& other);
    SParam& operator=(const SParam&) = delete;

    /** A new point with the same start, selection, track and value. */
    SParamPtr MakeCopy() const override;
    /** The point's `Param` node with its `value`. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version) override;

    float GetValue() const { return m_fValue; }
    /** Stores the value (compared exactly, not clamped); a change raises 0x200. */
    bool SetValue(float value);

private:
    float m_fValue = 0.0f;
};
