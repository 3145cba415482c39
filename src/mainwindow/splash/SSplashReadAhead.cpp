/*
 * Reads the splash's picture and font data on a separate thread and hands the picture over once,
 * through a file-wide pointer to the current object.
 */
#include "mainwindow/splash/SSplashReadAhead.h"

#include "ui/look/SFontTypeface.h"

namespace
{
SSplashReadAhead* s_pCurrent = nullptr;
} // namespace

SSplashReadAhead::SSplashReadAhead(const juce::File& picture) : m_File(picture)
{
    jassert(s_pCurrent == nullptr);
    m_Picture = std::async(std::launch::async, [file = picture] {
        // The font list and the regular typeface first: the splash's text needs them too.
        SFontTypeface::LoadFontList();
        SFontTypeface::ReadDefaultSansSerifAhead();
        return file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
    });
    s_pCurrent = this;
}

SSplashReadAhead::~SSplashReadAhead()
{
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    // Waits for the thread, so that the typeface data is let go only after nothing can add to it.
    if (m_Picture.valid())
        m_Picture.get();
    SFontTypeface::ForgetReadAhead();
}

juce::Image SSplashReadAhead::Take(const juce::File& file)
{
    if (s_pCurrent == nullptr || !s_pCurrent->m_Picture.valid() || file != s_pCurrent->m_File)
        return {};
    // Waits if needed and empties the future, so a second call fails the valid() test above.
    return s_pCurrent->m_Picture.get();
}
