// An automation track's part of its `SeqTrack` node: the `locked` attribute and its points.
#include "sequence/automation/SParamTrackBase.h"

#include <vector>

#include "sequence/automation/SParam.h"

namespace
{
const SString kLockedAttribute(u"locked");
const SString kParamTrackBaseXmlParamNode(u"Param");
const SString kParamTrackBaseXmlHere;
} // namespace

SParamPtr SParamTrackBase::NewPointToRead()
{
    if (IsUsage(eUsageMix))
        return nullptr;
    return std::make_shared<SParam>();
}

bool SParamTrackBase::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                                bool nested)
{
    if (xml == nullptr || node == nullptr)
        return false;
    DOMNode* const previous = xml->GetDefaultNode();
    if (!SSeqTrackBase::Serialize(load, xml, node, files, version, true))
    {
        xml->SetDefaultNode(previous);
        return false;
    }
    DOMNode* const track = xml->GetDefaultNode();

    bool ok = true;
    if (!load)
    {
        xml->SetAttributeBool(kLockedAttribute, IsLocked(), kParamTrackBaseXmlHere);
        for (const SParamPtr& point : m_Params)
        {
            ok = point->Serialize(false, xml, track, version);
            xml->SetDefaultNode(track);
            if (!ok)
                break;
        }
    }
    else
    {
        SetLocked(xml->GetAttributeBool(kLockedAttribute, kParamTrackBaseXmlHere));
        std::vector<DOMNode*> nodes;
        xml->Query(kParamTrackBaseXmlParamNode);
        xml->GetQueryResults(nodes);
        ClearAllParams();
        // A point that cannot be made or read is skipped; a track whose nodes hold no point
        // loads without one.
        for (DOMNode* paramNode : nodes)
        {
            const SParamPtr point = NewPointToRead();
            if (point == nullptr)
                continue;
            const bool read = point->Serialize(true, xml, paramNode, version);
            xml->SetDefaultNode(track);
            if (read)
                AddParam(*point);
        }
    }

    xml->SetDefaultNode(nested ? track : previous);
    return ok;
}
