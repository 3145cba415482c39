// The region's element of the engine's XML form.

#include "engine/session/CAudioRegion.h"
#include "engine/session/CEngineTypes.h"
#include "engine/session/CEngineXml.h"

namespace
{
// Gives the signed 64-bit form in which the counts are written; values up to 2^63 - 1 are
// unchanged.
juce::int64 Saved(juce::uint64 value)
{
    return static_cast<juce::int64>(value);
}
} // namespace

// TrackStart and the fade lengths count session samples, while FileStart counts samples of the
// file, so the numbers cannot be compared directly when the rates differ.
std::unique_ptr<juce::XmlElement> CAudioRegion::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>("AudioRegion");
    CEngineXml::addChildValue(*element, "File", m_filePath);
    CEngineXml::addChildValue(*element, "FileStart", Saved(m_fileStart));
    CEngineXml::addChildValue(*element, "TrackStart", Saved(m_trackStart));
    CEngineXml::addChildValue(*element, "Length", Saved(m_length));
    CEngineXml::addChildValue(*element, "FadeInLength", Saved(m_fadeInLength));
    CEngineXml::addChildValue(*element, "FadeOutLength", Saved(m_fadeOutLength));
    CEngineXml::addChildFlag(*element, "XFadeIn", m_xFadeIn);
    CEngineXml::addChildFlag(*element, "XFadeOut", m_xFadeOut);
    return element;
}

bool CAudioRegion::saveXml(juce::String& text, int& err)
{
    err = CEngine::noError;
    text = CEngineXml::toText(*createXml());
    return true;
}

// Text that does not parse is refused before any member of the region changes.
bool CAudioRegion::loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles)
{
    const std::unique_ptr<juce::XmlElement> element = CEngineXml::parse(text);
    if (element == nullptr)
    {
        err = CEngine::badXml;
        return false;
    }
    return loadXmlElement(*element, err, missingFiles);
}

// Each child is optional, and a missing one leaves the region's present value. The file is opened
// first and the positions, lengths and fades are set afterwards. A true result can still carry an
// error in err, left there by initReader.
bool CAudioRegion::loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles)
{
    err = CEngine::noError;
    if (!element.hasTagName("AudioRegion"))
    {
        err = CEngine::badXml;
        return false;
    }
    if (CEngineXml::hasChild("File", element))
    {
        juce::String path = CEngineXml::getChildValue("File", element);
        if (!juce::File::isAbsolutePath(path) && m_assetFolder.isNotEmpty())
        {
            // A relative "a.wav" with the asset folder "/media" becomes "/media/a.wav", but only
            // if that file exists; otherwise the path stays as written, and that form is also what
            // missingFiles receives.
            const juce::String inFolder = m_assetFolder + "/" + path;
            // The absolute test comes first because juce::File expects an absolute path.
            if (juce::File::isAbsolutePath(inFolder) && juce::File(inFolder).existsAsFile())
                path = inFolder;
        }
        m_filePath = path;
        // The length of the previous file must not carry over to the new one; a Length child is
        // applied further down.
        m_length = 0;
        // A missing file leaves the region silent; the load goes on (err keeps the reason).
        if (!initReader(err))
            missingFiles.push_back(path);
    }
    using X = CEngineXml;
    if (X::hasChild("FileStart", element))
        setFileStart(X::getChildValueUnsignedLong("FileStart", element));
    if (X::hasChild("TrackStart", element))
        setTrackStart(X::getChildValueUnsignedLong("TrackStart", element));
    if (X::hasChild("Length", element))
        setLen(X::getChildValueUnsignedLong("Length", element));
    if (X::hasChild("FadeInLength", element))
        setFadeInLen(X::getChildValueUnsignedLong("FadeInLength", element));
    if (X::hasChild("FadeOutLength", element))
        setFadeOutLen(X::getChildValueUnsignedLong("FadeOutLength", element));
    if (X::hasChild("XFadeIn", element))
        setXFadeIn(X::getChildValueBool("XFadeIn", element));
    if (X::hasChild("XFadeOut", element))
        setXFadeOut(X::getChildValueBool("XFadeOut", element));
    return true;
}
