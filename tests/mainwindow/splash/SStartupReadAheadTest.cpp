// What the start reads on a thread of its own: the splash made after it shows the picture read
// ahead, pixel for pixel the one it reads itself without it, and takes it only when it is the
// splash's own file; the pictures the main window shows first are kept pictures once the
// thread is awaited.

#include <gtest/gtest.h>

#include "JuceHeader.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/splash/SStartupReadAhead.h"
#include "ui/look/SImage.h"

namespace
{
/** The splash as it is drawn, with no picture kept by the image cache between two makings. */
juce::Image DrawnSplash()
{
    juce::Image drawn;
    {
        SSplashComponent splash(false, false);
        EXPECT_TRUE(splash.HasPicture());
        drawn = splash.createComponentSnapshot(splash.getLocalBounds(), true, 1.0f);
    }
    juce::ImageCache::releaseUnusedImages();
    return drawn;
}

int DifferentPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return different;
}
} // namespace

TEST(StartupReadAheadTest, TheSplashTakesThePictureOfItsOwnFileReadAheadAndDrawsTheSame)
{
    const juce::File file = SSplashComponent::PictureFile();
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    juce::ImageCache::releaseUnusedImages();
    const juce::Image readItself = DrawnSplash();

    {
        const SStartupReadAhead ahead(file);
        const juce::Image fromAhead = DrawnSplash();
        EXPECT_EQ(DifferentPixels(fromAhead, readItself), 0);
        EXPECT_FALSE(SStartupReadAhead::Take(file).isValid()) << "the splash has taken the picture read ahead";
        SStartupReadAhead::AwaitPictures();
    }

    {
        // Another file read ahead is not the splash's picture: the splash reads its own.
        const juce::File other = file.getSiblingFile("qvr6box.png");
        ASSERT_TRUE(other.existsAsFile());
        const SStartupReadAhead ahead(other);
        EXPECT_EQ(DifferentPixels(DrawnSplash(), readItself), 0);
        EXPECT_FALSE(SStartupReadAhead::Take(file).isValid());
        EXPECT_TRUE(SStartupReadAhead::Take(other).isValid()) << "left for the one it was read for";
        SStartupReadAhead::AwaitPictures();
    }
    // Ended, a read-ahead gives nothing.
    EXPECT_FALSE(SStartupReadAhead::Take(file).isValid());
}

TEST(StartupReadAheadTest, ThePicturesTheWindowShowsFirstAreKeptOnceTheThreadIsAwaitedAndItsOtherFacesAreNot)
{
    SImage::ReleasePictures();
    const int readsBefore = SImage::GetReadCount();
    {
        const SStartupReadAhead ahead(SSplashComponent::PictureFile());
        SStartupReadAhead::AwaitPictures();
        // Read by the thread: taking them reads no file on this one.
        // play, search, razor, a time display digit, zoom in
        for (const int id : {26, 53, 81, 151, 164})
            EXPECT_NE(SImage::GetKeptDrawable(static_cast<UI_ImageEnum>(id)), nullptr)
                << SImage::GetImageName(static_cast<UI_ImageEnum>(id));
        EXPECT_EQ(SImage::GetReadCount(), readsBefore) << "every one was read ahead";
        // A hover face and the busy icon's frames are read when first shown.
        EXPECT_NE(SImage::GetKeptDrawable(static_cast<UI_ImageEnum>(27)), nullptr); // playHover
        EXPECT_NE(SImage::GetKeptDrawable(static_cast<UI_ImageEnum>(131)), nullptr); // busy01
        EXPECT_EQ(SImage::GetReadCount(), readsBefore + 2);
        SStartupReadAhead::Take(SSplashComponent::PictureFile());
    }
}
