#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/SString.h"
#include "foundation/xml/SXMLBase.h"

/**
    One preset mix of a multi-layer cue: a gain per layer and a name. Layers 1 to 9 are the
    cue's layer files; gains 0 and 10 are carried along. Read from the `Mix` elements of a
    blocking file's `Mixes` list and of project files.
*/
class SLayerMix
{
public:
    static constexpr int kGains = 11;

    SLayerMix();
    SLayerMix(const SLayerMix& other);
    virtual ~SLayerMix();
    virtual SLayerMix& operator=(const SLayerMix& other);
    /** Same name, same layer count and bit-equal gains for layers 1 to the layer count (at most 10). */
    virtual bool operator==(const SLayerMix& other) const;
    virtual bool operator!=(const SLayerMix& other) const { return !(*this == other); }

    /** Sets all eleven gains. */
    void SetAll(float gain);
    /** Gain i for i 0 to 10; 0 otherwise. */
    float GetLayerValue(unsigned long i) const;
    /** Sets gain i for i 0 to 9; other indexes are ignored. */
    void SetLayerValue(unsigned long i, float gain);
    const SString& GetName() const { return m_Name; }
    void SetName(const SString& name) { m_Name = name; }
    int32_t GetLayerCount() const { return m_LayerCount; }
    void SetLayerCount(int32_t count) { m_LayerCount = count; }

    /** The 11 gains and the layer count (and the gains read for layers past 9), with the name when asked. */
    void CopyMix(const SLayerMix& other, bool withName);
    /**
        For layers 1 to 9: out = (b − a) × x + a; out takes a's layer count and keeps its other
        gains and its name.
    */
    static void CalcMix(float x, const SLayerMix& a, const SLayerMix& b, SLayerMix& out);

    /**
        Reads a `Mix` element: its `name` and one gain per `V` child for layers 1 to 9; the values
        for layers 10 and above are kept as read, so that saving writes them back unchanged.
    */
    bool LoadMixFromXMLMixNode(SXMLBase* xml, DOMNode* mixNode);
    /** Reads the first `Mix` child of node (of the current node when null); false when there is none. */
    bool LoadMixFromXML(SXMLBase* xml, DOMNode* node);
    /**
        Writes a `Mix` element with the `name` attribute under parent (the current node when
        null), and one `V` value per layer 1 to the layer count: "%.2f" of the gain. A layer
        past 9 writes the value read for it, or 1.00 when none was read.
    */
    bool SaveMixToXML(SXMLBase* xml, DOMNode* parent) const;

    /**
        One line for a developer's log: `Layer mix "name", 3 layers: 1.00 0.50 0.25` with the
        gains of layers 1 to the layer count (at most 10), two decimals.
    */
    SString Describe() const;
    /** Writes Describe to the log as information. */
    void LogObject() const;

private:
    float m_Gains[kGains];
    SString m_Name;
    int32_t m_LayerCount = 0;
    /** The values read for layers 10 and above, in order; only carried to the file again. */
    std::vector<float> m_Upper;
};
