#pragma once
// The set-up of the library dialogs' tests: the program's string database and look, answers to
// the dialogs through their answerer, and pictures of their content.

#include <gtest/gtest.h>

#include <functional>

#include "LibraryFixture.h"
#include "foundation/SText.h"
#include "ui/SColorMgr.h"
#include "ui/SCrossPlatformDlg.h"
#include "ui/SImage.h"
#include "ui/SLookAndFeel.h"

namespace fixture {

inline bool HasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Answers the next dialogs with act on their content, which must be a T. */
template <class T>
void Answer(std::function<int(T&)> act)
{
    SCrossPlatformDlg::SetAnswerer([act](juce::Component& content) {
        auto* query = dynamic_cast<T*>(&content);
        EXPECT_NE(query, nullptr);
        return query != nullptr ? act(*query) : 0;
    });
}

/** Clicks a button as the user does; the content ends the dialog itself. */
inline int Click(SQueryDlgBase& content, juce::Button& button)
{
    content.buttonClicked(&button);
    return -1;
}

/** Ticks or unticks a check box as a click does, with its click notification. */
inline void Tick(juce::Button& box, bool ticked)
{
    box.setToggleState(ticked, juce::sendNotification);
}

/** Closes the dialog's window with its close button; without a window that is the answer 0. */
inline int Close(juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
    {
        window->closeButtonPressed();
        return -1;
    }
    return 0;
}

/** Paints a component over the dialog background, as its window shows it. */
inline juce::Image Snapshot(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(kBackgroundColor);
    c.paintEntireComponent(g, true);
    return image;
}

/** Counts the pixels of an area that differ from the background. */
inline int Drawn(const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y) != kBackgroundColor;
    return n;
}

/** Writes the picture to screenshots/<name> under the working folder (the build folder). */
inline void Save(const juce::Image& image, const char* name)
{
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    dir.createDirectory();
    juce::FileOutputStream out(dir.getChildFile(name));
    if (out.openedOk())
    {
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
}

/** The program's string database and look, as the running program has them, and no answerer left over. */
class LibraryDialogs : public testing::Test
{
protected:
    LibraryDialogs()
    {
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, Text("CuesmithPro.sxl"));
        juce::LookAndFeel::setDefaultLookAndFeel(&m_Look);
        SetLookAndFeelColors();
    }

    ~LibraryDialogs() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        // Let closed windows and their pending icon calls go before the next test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        SImage::Destroy();
        SText::Delete();
    }

    /** The English text of a key of a source module's string pack. */
    static juce::String Key(const char* module, const char* key)
    {
        return SText::Get()->GetStringPak(module)->GetJuceString(key);
    }

    SLookAndFeel m_Look;
};

} // namespace fixture
