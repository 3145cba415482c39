// The session's element of the engine's XML form.

#include "engine/session/CAudioSession.h"
#include "engine/session/CEngineTypes.h"
#include "engine/session/CEngineXml.h"

bool CAudioSession::saveXml(juce::String& text, int& err)
{
    err = CEngine::noError;
    text = {};
    juce::XmlElement element("AudioSession");
    CEngineXml::addChildValue(element, "Name", m_name);
    CEngineXml::addChildValue(element, "SampleRate", static_cast<juce::int64>(m_sampleRate));
    for (const auto& track : m_tracks)
    {
        // One track that returns null ends the save with text still empty, so a partial session is
        // never handed out.
        std::unique_ptr<juce::XmlElement> saved = track->createXml(err);
        if (saved == nullptr)
            return false;
        // The parent element takes ownership of the released child.
        element.addChildElement(saved.release());
    }
    text = CEngineXml::toText(element);
    return true;
}

template <typename Track>
bool CAudioSession::loadTracksXml(const juce::XmlElement& element, const char* tag, int& err,
                                  std::vector<juce::String>& missingFiles)
{
    bool result = true;
    for (const juce::XmlElement* child : element.getChildWithTagNameIterator(tag))
    {
        auto track = std::make_unique<Track>(this);
        track->setAssetFolder(m_assetFolder);
        // The division comes first and drops the remainder: at 44100 and 10 ms this gives 44 * 10
        // = 440 samples, at 48000 it gives 480. It has to be set before loadXmlElement, which
        // gives the regions their default fades.
        track->setDefaultXFadeLength(m_sampleRate / 1000 * m_defaultXFadeTime);
        track->setBlockSize(m_blockSize);
        if (!track->setSampleRate(m_sampleRate, err))
        {
            result = false;
            continue;
        }
        // A track that fails to load is destroyed and not appended, while the loop goes on with
        // the next one.
        if (!track->loadXmlElement(*child, err, missingFiles))
        {
            result = false;
            continue;
        }
        m_tracks.push_back(std::move(track));
    }
    return result;
}

bool CAudioSession::loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles)
{
    const juce::ScopedLock lock(m_lock);
    err = CEngine::noError;
    // The old content goes before the text is parsed, so bad text leaves the session without
    // tracks, master points or render settings.
    m_tracks.clear();
    m_masterVolume.destroyPoints();
    m_renderSettingsXml.clear();
    const std::unique_ptr<juce::XmlElement> element = CEngineXml::parse(text);
    if (element == nullptr || !element->hasTagName("AudioSession"))
    {
        err = CEngine::badXml;
        return false;
    }
    if (CEngineXml::hasChild("Name", *element))
        m_name = CEngineXml::getChildValue("Name", *element);
    // The asset folder and the sample rate must be known before the tracks load, as loadTracksXml
    // hands both to each track. Without an AssetDirectory child the present folder stays.
    if (CEngineXml::hasChild("AssetDirectory", *element))
        m_assetFolder = CEngineXml::getChildValue("AssetDirectory", *element);
    if (!CEngineXml::hasChild("SampleRate", *element)
        || !setSampleRate(CEngineXml::getChildValueInt("SampleRate", *element), err))
    {
        err = CEngine::badSampleRate;
        return false;
    }

    // Groups first, then plain tracks, each in document order.
    bool result = loadTracksXml<CAudioGroupTrack>(*element, "AudioGroupTrack", err, missingFiles);
    // The call stands before "&& result" so that the plain tracks are loaded even when a group
    // track failed.
    result = loadTracksXml<CAudioTrack>(*element, "AudioTrack", err, missingFiles) && result;
    for (const juce::XmlElement* render : element->getChildWithTagNameIterator("RenderInfo"))
        m_renderSettingsXml.push_back(CEngineXml::toText(*render));
    if (!CEngineXml::readVolumePoints(*element, m_masterVolume))
        result = false;
    return result;
}
