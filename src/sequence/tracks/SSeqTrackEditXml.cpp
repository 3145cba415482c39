// An element track's part of its `SeqTrack` node: the solo mark and one `Element` node per element.
#include "sequence/tracks/SSeqTrackEdit.h"

#include <vector>

#include "sequence/elements/SElementFactory.h"

namespace
{
const SString kSoloAttribute(u"solo");
const SString kSeqTrackEditXmlElementNode(u"Element");
const SString kSeqTrackEditXmlTypeAttribute(u"type");
const SString kSeqTrackEditXmlHere;
} // namespace

bool SSeqTrackEdit::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                              bool nested)
{
    if (xml == nullptr || node == nullptr)
        return false;
    DOMNode* const previous = xml->GetDefaultNode();
    if (!SSeqTrackBase::Serialize(load, xml, node, files, version, true))
    {
        if (!nested)
            xml->SetDefaultNode(previous);
        return false;
    }
    DOMNode* const track = xml->GetDefaultNode();

    bool ok = true;
    if (!load)
    {
        xml->SetAttributeBool(kSoloAttribute, m_bSolo, kSeqTrackEditXmlHere);
        for (const SElementPtr& element : m_Elements)
        {
            ok = element->Serialize(false, xml, track, files, version);
            xml->SetDefaultNode(track);
            if (!ok)
                break;
        }
    }
    else
    {
        SetSolo(xml->GetAttributeBool(kSoloAttribute, kSeqTrackEditXmlHere));
        ClearElements();
        std::vector<DOMNode*> nodes;
        xml->Query(kSeqTrackEditXmlElementNode);
        xml->GetQueryResults(nodes);
        // A kind this program cannot make, or an element that cannot read itself, ends the
        // load; the elements read before it stay on the track. They are read first and then
        // added together, in document order.
        std::vector<Placement> read;
        std::vector<STime> stored;
        read.reserve(nodes.size());
        stored.reserve(nodes.size());
        for (DOMNode* elementNode : nodes)
        {
            const auto type = SElementBase::StringToElementType(xml->GetAttributeString(kSeqTrackEditXmlTypeAttribute, elementNode));
            SElementPtr element = SElementFactory::Create_static(type);
            if (element == nullptr)
            {
                ok = false;
                break;
            }
            element->Changed(SElementBase::kChangeLoading, true);
            ok = element->Serialize(true, xml, elementNode, files, version);
            xml->SetDefaultNode(track);
            if (!ok)
                break;
            stored.push_back(element->GetLength());
            const STime start = element->GetStart();
            read.push_back({std::move(element), start});
        }
        // Adding an element gives it its duration as its length; a stored length within the
        // tolerance of the duration is what the element had in memory (a change brings the
        // length to the duration only past it), so it is kept: a read and a write give back
        // the file that was read.
        AddElements(read, [&stored](std::size_t i, SElementBase& element) {
            if (stored[i] == element.GetDuration()) // equal within the tolerance
                element.SetLength(stored[i]);
        });
    }

    xml->SetDefaultNode(nested ? track : previous);
    return ok;
}
