// The track's and the group track's elements of the engine's XML form.

#include "engine/session/CAudioGroupTrack.h"
#include "engine/session/CEngineTypes.h"
#include "engine/session/CEngineXml.h"

namespace
{
// Name, Mute and Solo, as tracks and groups both write them.
void AddTrackValues(juce::XmlElement& element, const CAudioTrack& track)
{
    CEngineXml::addChildValue(element, "Name", track.name());
    CEngineXml::addChildFlag(element, "Mute", track.isMuted());
    CEngineXml::addChildFlag(element, "Solo", track.isSolo());
}

// A value whose element is missing keeps what the track already had, so loading into a used track
// does not reset its name, mute or solo.
void ReadTrackValues(const juce::XmlElement& element, CAudioTrack& track)
{
    if (CEngineXml::hasChild("Name", element))
        track.setName(CEngineXml::getChildValue("Name", element));
    if (CEngineXml::hasChild("Mute", element))
        track.setMute(CEngineXml::getChildValueBool("Mute", element));
    if (CEngineXml::hasChild("Solo", element))
        track.setSolo(CEngineXml::getChildValueBool("Solo", element));
}

// Takes the element that createXml just built and frees it after the call. A null element gives an
// empty text and false; the error code is left as createXml set it.
bool SaveAsText(const std::unique_ptr<juce::XmlElement>& element, juce::String& text)
{
    text = element != nullptr ? CEngineXml::toText(*element) : juce::String();
    return element != nullptr;
}
} // namespace

std::unique_ptr<juce::XmlElement> CAudioTrack::createXml(int& err) const
{
    err = CEngine::noError;
    auto element = std::make_unique<juce::XmlElement>("AudioTrack");
    AddTrackValues(*element, *this);
    // release() hands the new element to its parent, which deletes it together with the tree.
    for (const auto& region : m_regions)
        element->addChildElement(region->createXml().release());
    return element;
}

bool CAudioTrack::saveXml(juce::String& text, int& err)
{
    return SaveAsText(createXml(err), text);
}

// The track is emptied before the text is parsed, so text that cannot be parsed leaves it without
// regions and curves rather than with its old content.
bool CAudioTrack::loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles)
{
    destroyRegions();
    destroyVolumeCurve();
    destroyFadeCurve();
    destroyPanCurve();
    const std::unique_ptr<juce::XmlElement> element = CEngineXml::parse(text);
    if (element == nullptr)
    {
        err = CEngine::badXml;
        return false;
    }
    return loadXmlElement(*element, err, missingFiles);
}

bool CAudioTrack::loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles)
{
    // Cleared here too, because a group track calls this method directly without going through
    // loadXml.
    destroyRegions();
    destroyVolumeCurve();
    destroyFadeCurve();
    destroyPanCurve();
    if (!element.hasTagName("AudioTrack"))
    {
        err = CEngine::badXml;
        return false;
    }
    ReadTrackValues(element, *this);
    bool result = true;
    // The two failures differ: a region that refuses the sample rate is skipped and the next one
    // is tried, while one that cannot load its element ends the loop. Either way the regions added
    // so far stay, and the curves below are still read.
    for (const juce::XmlElement* child : element.getChildWithTagNameIterator("AudioRegion"))
    {
        auto region = std::make_unique<CAudioRegion>(m_session);
        region->setAssetFolder(m_assetFolder);
        region->setBlockSize(m_blockSize);
        if (!region->setSampleRate(m_sampleRate, err))
        {
            result = false;
            continue;
        }
        if (!region->loadXmlElement(*child, err, missingFiles))
        {
            result = false;
            break;
        }
        addRegion(std::move(region));
        // Ownership has moved to the track by now, so the local pointer must not be used after
        // addRegion.
        setNumChannels();
    }
    if (!CEngineXml::readVolumePoints(element, m_volumeCurve))
        result = false;
    if (!CEngineXml::readPanPoints(element, m_panCurve))
        result = false;
    setNumChannels(); // a mono track that its pan spreads delivers two channels
    setDefaultXFades();
    // False means that something was left out, not that the track is empty: one volume point
    // without a position is enough.
    return result;
}

std::unique_ptr<juce::XmlElement> CAudioGroupTrack::createXml(int& err) const
{
    err = CEngine::noError;
    auto element = std::make_unique<juce::XmlElement>("AudioGroupTrack");
    AddTrackValues(*element, *this);
    for (const auto& child : m_children)
    {
        // Each child writes to the same err. A child that yields no element makes the whole group
        // yield none, and the part built so far is freed on return.
        std::unique_ptr<juce::XmlElement> saved = child->createXml(err);
        if (saved == nullptr)
            return nullptr;
        element->addChildElement(saved.release());
    }
    return element;
}

bool CAudioGroupTrack::saveXml(juce::String& text, int& err)
{
    return SaveAsText(createXml(err), text);
}

// The children and both curves are dropped before parsing, so bad text leaves an empty group.
bool CAudioGroupTrack::loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles)
{
    m_children.clear();
    destroyVolumeCurve();
    destroyPanCurve();
    const std::unique_ptr<juce::XmlElement> element = CEngineXml::parse(text);
    if (element == nullptr)
    {
        err = CEngine::badXml;
        return false;
    }
    return loadXmlElement(*element, err, missingFiles);
}

bool CAudioGroupTrack::loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles)
{
    m_children.clear();
    destroyVolumeCurve();
    destroyPanCurve();
    if (!element.hasTagName("AudioGroupTrack"))
    {
        err = CEngine::badXml;
        return false;
    }
    ReadTrackValues(element, *this);
    bool result = true;
    // The iterator visits direct children with this tag only, so a group nested inside a group is
    // not read.
    for (const juce::XmlElement* childElement : element.getChildWithTagNameIterator("AudioTrack"))
    {
        auto child = std::make_unique<CAudioTrack>(m_session);
        child->setAssetFolder(m_assetFolder);
        child->setBlockSize(m_blockSize);
        // Set before the child loads, because its loadXmlElement already ends with a call to
        // setDefaultXFades.
        child->setDefaultXFadeLength(0);
        if (!child->setSampleRate(m_sampleRate, err))
        {
            result = false;
            continue;
        }
        // A child that loads only in part also returns false and is then left out whole, regions
        // included; the children after it are still read.
        if (!child->loadXmlElement(*childElement, err, missingFiles))
        {
            result = false;
            continue;
        }
        m_children.push_back(std::move(child));
        setNumChannels();
    }
    if (!CEngineXml::readVolumePoints(element, m_volumeCurve))
        result = false;
    if (!CEngineXml::readPanPoints(element, m_panCurve))
        result = false;
    // Counted again after the pan points, and the buffers are allocated only once the children and
    // the channel count are final.
    setNumChannels();
    allocateTrackBuffers();
    for (const auto& child : m_children)
        child->setDefaultXFades();
    return result;
}
