// The splash's picture read on a thread while the program starts: the splash made after it
// shows that picture, pixel for pixel the one it reads itself without it, and takes it only
// when it is the splash's own file.

#include <gtest/gtest.h>

#include "JuceHeader.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/splash/SSplashReadAhead.h"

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

TEST(SplashReadAheadTest, TheSplashTakesThePictureOfItsOwnFileReadAheadAndDrawsTheSame)
{
    const juce::File file = SSplashComponent::PictureFile();
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    juce::ImageCache::releaseUnusedImages();
    const juce::Image readItself = DrawnSplash();

    {
        const SSplashReadAhead ahead(file);
        const juce::Image fromAhead = DrawnSplash();
        EXPECT_EQ(DifferentPixels(fromAhead, readItself), 0);
        EXPECT_FALSE(SSplashReadAhead::Take(file).isValid()) << "the splash has taken the picture read ahead";
    }

    {
        // Another file read ahead is not the splash's picture: the splash reads its own.
        const juce::File other = file.getSiblingFile("qvr6box.png");
        ASSERT_TRUE(other.existsAsFile());
        const SSplashReadAhead ahead(other);
        EXPECT_EQ(DifferentPixels(DrawnSplash(), readItself), 0);
        EXPECT_FALSE(SSplashReadAhead::Take(file).isValid());
        EXPECT_TRUE(SSplashReadAhead::Take(other).isValid()) << "left for the one it was read for";
    }
    // Ended, a read-ahead gives nothing.
    EXPECT_FALSE(SSplashReadAhead::Take(file).isValid());
}
