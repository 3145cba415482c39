/*
 * Keeps one gain per cue layer with a name, and moves that mix between memory, a `Mix` XML element
 * and the log. Gains for layers 1 to 9 sit in a fixed array, while values read for layers 10 and
 * up go to a separate list, so loading and saving must split at the same layer number. The layer
 * count ties the two together: it bounds how many values are written, compared and described.
 */
#include "assembly/blocking/SLayerMix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "assembly/blocking/XName.h"
#include "foundation/log/SLog.h"
#include "foundation/xml/SXMLDatabase.h"

SLayerMix::SLayerMix()
{
    // The array has no initializer of its own, so every constructor has to fill it; here all
    // eleven gains start at 1.0.
    std::fill(std::begin(m_Gains), std::end(m_Gains), 1.0f);
}

SLayerMix::SLayerMix(const SLayerMix& other)
    : m_Name(other.m_Name), m_LayerCount(other.m_LayerCount), m_Upper(other.m_Upper)
{
    std::copy(std::begin(other.m_Gains), std::end(other.m_Gains), std::begin(m_Gains));
}

SLayerMix::~SLayerMix() = default;

SLayerMix& SLayerMix::operator=(const SLayerMix& other)
{
    std::copy(std::begin(other.m_Gains), std::end(other.m_Gains), std::begin(m_Gains));
    m_Name = other.m_Name;
    m_LayerCount = other.m_LayerCount;
    m_Upper = other.m_Upper;
    return *this;
}

void SLayerMix::CopyMix(const SLayerMix& other, bool withName)
{
    std::copy(std::begin(other.m_Gains), std::end(other.m_Gains), std::begin(m_Gains));
    m_LayerCount = other.m_LayerCount;
    m_Upper = other.m_Upper;
    if (withName)
        m_Name = other.m_Name;
}

void SLayerMix::CalcMix(float x, const SLayerMix& a, const SLayerMix& b, SLayerMix& out)
{
    // x = 0 gives a's gain and x = 1 gives b's: with a = 0.2, b = 0.6 and x = 0.25 the result is
    // 0.4 × 0.25 + 0.2 = 0.3. Each layer is read before it is written, so out may be the same
    // object as a or b. x is not clamped.
    for (int layer = 1; layer <= 9; ++layer)
        out.m_Gains[layer] = (b.m_Gains[layer] - a.m_Gains[layer]) * x + a.m_Gains[layer];
    out.m_LayerCount = a.m_LayerCount;
}

bool SLayerMix::operator==(const SLayerMix& other) const
{
    if (!(m_Name == other.m_Name) || m_LayerCount != other.m_LayerCount)
        return false;
    // The layer count can exceed the array, as after loading twelve values, so the index is capped
    // at 10. A count of 0 or less compares no gains.
    const int last = std::min<int32_t>(m_LayerCount, kGains - 1);
    for (int i = 1; i <= last; ++i)
        if (std::memcmp(&m_Gains[i], &other.m_Gains[i], sizeof(float)) != 0)
            return false;
    return true;
}

void SLayerMix::SetAll(float gain)
{
    std::fill(std::begin(m_Gains), std::end(m_Gains), gain);
}

float SLayerMix::GetLayerValue(unsigned long i) const
{
    // The index is unsigned, so a negative number passed in becomes a huge one and fails the same
    // test.
    return i < static_cast<unsigned long>(kGains) ? m_Gains[i] : 0.0f;
}

void SLayerMix::SetLayerValue(unsigned long i, float gain)
{
    if (i < static_cast<unsigned long>(kGains - 1))
        m_Gains[i] = gain;
}

bool SLayerMix::LoadMixFromXMLMixNode(SXMLBase* xml, DOMNode* mixNode)
{
    if (xml == nullptr || mixNode == nullptr)
        return false;
    // The attribute read and the query below name no node of their own; they work on the default
    // node set here.
    SStDefaultNode onMix(xml, mixNode);
    m_Name = xml->GetAttributeString(XNAME("name"), SString(), SString());
    const unsigned long count = xml->Query(XNAME("V"));
    // The loop only appends to this list, so a second load into the same object would otherwise
    // keep the earlier values.
    m_Upper.clear();
    for (unsigned long k = 0; k < count; ++k)
    {
        const auto gain = static_cast<float>(xml->GetValueDouble(xml->GetAt(k)));
        // k counts from 0 and layers from 1: k = 0 fills layer 1, k = 8 fills layer 9, and k = 9
        // becomes m_Upper[0], which stands for layer 10.
        if (k <= 8)
            m_Gains[k + 1] = gain;
        else
            m_Upper.push_back(gain);
    }
    // The count includes the values put in m_Upper; that is how the save loop reaches them.
    m_LayerCount = static_cast<int32_t>(count);
    return true;
}

bool SLayerMix::LoadMixFromXML(SXMLBase* xml, DOMNode* node)
{
    if (xml == nullptr)
        return false;
    DOMNode* mixNode = xml->FindOneOf(XNAME("Mix"), node != nullptr ? node : xml->GetDefaultNode());
    if (mixNode == nullptr)
        return false;
    return LoadMixFromXMLMixNode(xml, mixNode);
}

bool SLayerMix::SaveMixToXML(SXMLBase* xml, DOMNode* parent) const
{
    if (xml == nullptr)
        return false;
    DOMNode* mixNode = xml->CreateNodeWithAttribute(XNAME("Mix"), XNAME("name"), m_Name, parent);
    if (mixNode == nullptr)
        return false;
    // The gain itself is rounded: adding half a step before rounding would raise a gain on
    // every save (0.10 becomes 0.11, then 0.12).
    for (int32_t layer = 1; layer <= m_LayerCount; ++layer)
    {
        // Layer 10 has two sources: m_Upper[0] when upper values are held, otherwise m_Gains[10].
        // Layer 12 can only come from m_Upper[2].
        float gain = 1.0f;
        if (layer <= 9)
            gain = m_Gains[layer];
        else if (m_Upper.empty() && layer == 10)
            gain = m_Gains[10];
        else if (static_cast<size_t>(layer - 10) < m_Upper.size())
            gain = m_Upper[static_cast<size_t>(layer - 10)];
        SString text;
        text.Format(XNAME("%.2f"), static_cast<double>(gain), 0.0, 0.0, 0.0, 0.0);
        xml->CreateNodeWithValue(XNAME("V"), text, mixNode);
    }
    return true;
}

SString SLayerMix::Describe() const
{
    // Only the printed gains are limited: a count of 12 still reads "12 layers" but is followed by
    // ten values.
    const int count = std::clamp<int>(m_LayerCount, 0, kGains - 1);
    std::string text = "Layer mix \"";
    const char* name = m_Name.GetMultiByteString();
    text += name != nullptr ? name : "";
    text += "\", " + std::to_string(m_LayerCount) + (m_LayerCount == 1 ? " layer:" : " layers:");
    for (int layer = 1; layer <= count; ++layer)
    {
        char gain[32];
        // The size limit cuts an extremely large gain to 31 characters instead of overrunning the
        // buffer.
        std::snprintf(gain, sizeof gain, " %.2f", static_cast<double>(m_Gains[layer]));
        text += gain;
    }
    SString described;
    described.AssignMultiByteString(text.c_str());
    return described;
}

void SLayerMix::LogObject() const
{
    SLog::Get()->Log(Describe(), eLogInformation);
}
