#include "assembly/blocking/SLayerMix.h"

#include <algorithm>
#include <cstring>

#include "assembly/blocking/XName.h"
#include "foundation/xml/SXMLDatabase.h"

SLayerMix::SLayerMix()
{
    std::fill(std::begin(m_Gains), std::end(m_Gains), 1.0f);
}

SLayerMix::SLayerMix(const SLayerMix& other) : m_Name(other.m_Name), m_LayerCount(other.m_LayerCount)
{
    std::copy(std::begin(other.m_Gains), std::end(other.m_Gains), std::begin(m_Gains));
}

SLayerMix::~SLayerMix() = default;

SLayerMix& SLayerMix::operator=(const SLayerMix& other)
{
    std::copy(std::begin(other.m_Gains), std::end(other.m_Gains), std::begin(m_Gains));
    m_Name = other.m_Name;
    m_LayerCount = other.m_LayerCount;
    return *this;
}

bool SLayerMix::operator==(const SLayerMix& other) const
{
    if (!(m_Name == other.m_Name) || m_LayerCount != other.m_LayerCount)
        return false;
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
    SStDefaultNode onMix(xml, mixNode);
    m_Name = xml->GetAttributeString(XNAME("name"), SString(), SString());
    const unsigned long count = xml->Query(XNAME("V"));
    for (unsigned long k = 0; k < count; ++k)
        if (k <= 8)
            m_Gains[k + 1] = static_cast<float>(xml->GetValueDouble(xml->GetAt(k)));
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
    for (int32_t layer = 1; layer <= m_LayerCount; ++layer)
    {
        const float rounded = GetLayerValue(static_cast<unsigned long>(layer)) + 0.005f;
        SString text;
        text.Format(XNAME("%.2f"), static_cast<double>(rounded), 0.0, 0.0, 0.0, 0.0);
        xml->CreateNodeWithValue(XNAME("V"), text, mixNode);
    }
    return true;
}
