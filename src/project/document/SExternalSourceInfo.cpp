/*
 * Holds where a project came from and moves it to and from XML attributes. Serialize does both
 * directions, chosen by `load`, and the two treat `node` differently.
 */
#include "project/document/SExternalSourceInfo.h"

namespace
{
const SString kExternalSource(u"ExternalSource");
const SString kProjectName(u"ProjectName");
const SString kSequenceName(u"SequenceName");
const SString kSourceApplication(u"SourceApplication");
const SString kSourceFile(u"SourceFile");
const SString kTargetID(u"TargetID");
const SString kHere;
} // namespace

SExternalSourceInfo::SExternalSourceInfo(const SExternalSourceInfo* other)
{
    // A null source leaves the members at their defaults.
    if (other != nullptr)
        *this = *other;
}

void SExternalSourceInfo::Clear()
{
    *this = SExternalSourceInfo();
}

bool SExternalSourceInfo::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long /*version*/)
{
    if (xml == nullptr || node == nullptr)
        return false;
    if (load)
    {
        // Loading reads the attributes from `node` itself, so the caller passes the record and not
        // its parent.
        const SStDefaultNode here(xml, node);
        m_ProjectName = xml->GetAttributeString(kProjectName, kHere);
        const SString file = xml->GetAttributeString(kSourceFile, kHere);
        // An empty path gives a default SFileSpec instead of one built from empty text.
        m_SourceFile = file.IsEmpty() ? SFileSpec() : SFileSpec(file);
        m_SequenceName = xml->GetAttributeString(kSequenceName, kHere);
        m_SourceApplication = xml->GetAttributeString(kSourceApplication, kHere);
        m_TargetID = xml->GetAttributeString(kTargetID, kHere);
        return true;
    }
    // Saving adds a new child under `node` and writes there; saving twice to one node asks for two
    // records.
    DOMNode* record = xml->CreateNode(kExternalSource, node);
    if (record == nullptr)
        return false;
    const SStDefaultNode here(xml, record);
    xml->SetAttributeString(kProjectName, m_ProjectName, kHere);
    xml->SetAttributeString(kSequenceName, m_SequenceName, kHere);
    xml->SetAttributeString(kSourceApplication, m_SourceApplication, kHere);
    xml->SetAttributeString(kSourceFile, m_SourceFile.GetPath(), kHere);
    xml->SetAttributeString(kTargetID, m_TargetID, kHere);
    return true;
}

bool SExternalSourceInfo::operator==(const SExternalSourceInfo& other) const
{
    // The fields are listed by hand, so a new one must be added here and in both halves of
    // Serialize.
    return m_ProjectName == other.m_ProjectName && m_SourceFile == other.m_SourceFile &&
           m_SequenceName == other.m_SequenceName && m_SourceApplication == other.m_SourceApplication &&
           m_TargetID == other.m_TargetID;
}
