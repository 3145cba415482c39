#include "mainwindow/splash/SStartupReadAhead.h"

#include "ui/look/SFontTypeface.h"
#include "ui/look/SImage.h"

namespace
{
SStartupReadAhead* s_pCurrent = nullptr;
} // namespace

SStartupReadAhead::SStartupReadAhead(const juce::File& picture)
    : m_File(picture), m_Picture(m_PicturePromise.get_future())
{
    jassert(s_pCurrent == nullptr);
    // Arranged here: the thread may still be reading when the toolkit shuts down.
    SImage::ReleasePicturesAtShutdown();
    m_Thread = std::thread([this, file = picture] {
        // The font list and the regular typeface first: the splash's text needs them too.
        SFontTypeface::LoadFontList();
        SFontTypeface::ReadDefaultSansSerifAhead();
        m_PicturePromise.set_value(file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image());
        SImage::ReadPicturesAhead(m_Stop);
    });
    s_pCurrent = this;
}

SStartupReadAhead::~SStartupReadAhead()
{
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
    const bool read = !m_Thread.joinable();
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
    SFontTypeface::ForgetReadAhead();
    // Never waited for, the toolkit did not get as far as the main window's start-up (or did
    // not start at all): the thread may have kept pictures after the toolkit's shutdown let go
    // of them, or there was no shutdown to let go of them; they go now, and so does their
    // release, which no shutdown may still run.
    if (!read)
        SImage::ReleasePicturesWithoutShutdown();
}

juce::Image SStartupReadAhead::Take(const juce::File& file)
{
    if (s_pCurrent == nullptr || !s_pCurrent->m_Picture.valid() || file != s_pCurrent->m_File)
        return {};
    return s_pCurrent->m_Picture.get();
}

void SStartupReadAhead::AwaitPictures()
{
    if (s_pCurrent != nullptr && s_pCurrent->m_Thread.joinable())
        s_pCurrent->m_Thread.join();
}
