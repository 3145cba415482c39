// The audio-file clip's part of its `Element` node: the crossfade and the trims.
#include "sequence/cues/SSeqElementFile.h"

#include <algorithm>

namespace
{
const SString kCrossFadeStartValue(u"CrossFadeStart");
const SString kCrossFadeLengthValue(u"CrossFadeLength");
const SString kTrimStartValue(u"TrimStart");
const SString kTrimEndValue(u"TrimEnd");
const SString kDurationValue(u"duration");
} // namespace

bool SSeqElementFile::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementBase::Serialize(load, xml, node, files, version))
        return false;
    if (!load)
    {
        xml->SetValueDouble(m_CrossfadeTime.GetSeconds(), kCrossFadeStartValue);
        xml->SetValueDouble(m_CrossfadeLength.GetSeconds(), kCrossFadeLengthValue);
        xml->SetValueDouble(m_TrimStart.GetSeconds(), kTrimStartValue);
        xml->SetValueDouble(m_TrimEnd.GetSeconds(), kTrimEndValue);
        return true;
    }
    // The stored duration as it was: the trims that bound it are read only afterwards.
    SElementBase::SetDuration(xml->GetValueDouble(kDurationValue));
    // The crossfade as stored, cut as the setters cut it. It is assigned, not set: reading the
    // base node's length has already moved the crossfade to the middle, and a setter keeps a
    // value within the time tolerance of the one held, which would save differently.
    m_CrossfadeTime = std::min(STime(xml->GetValueDouble(kCrossFadeStartValue)), GetDuration());
    m_CrossfadeLength = std::min({STime(xml->GetValueDouble(kCrossFadeLengthValue)), STime(kMaxCrossfadeLength),
                                  GetDuration() - m_CrossfadeTime});
    if (GetSourceFileLength() > STime(0.0))
    {
        SetClipStart(xml->GetValueDouble(kTrimStartValue));
        SetClipEnd(xml->GetValueDouble(kTrimEndValue));
    }
    else
    {
        // Without its file (missing, not yet located) the clip keeps its trims as stored, so a
        // save before the file is found again loses nothing.
        m_TrimStart = xml->GetValueDouble(kTrimStartValue);
        m_TrimEnd = xml->GetValueDouble(kTrimEndValue);
    }
    PerformElementChangedTasks();
    return true;
}
