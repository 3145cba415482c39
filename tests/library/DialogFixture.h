#pragma once
// The set-up of the library dialogs' tests: the program's string database and look, answers to
// the dialogs through their answerer, and pictures of their content.

#include <gtest/gtest.h>

#include <functional>

#include "library/LibraryFixture.h"
#include "foundation/text/SText.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/look/SImage.h"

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

/** The program's string database and look, as the running program has them, and no answerer left over. */
class LibraryDialogs : public testing::Test
{
protected:
    LibraryDialogs()
    {
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, Text("CuesmithPro.sxl"));
    }

    ~LibraryDialogs() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        // Let closed windows and their pending icon calls go before the next test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        SImage::Destroy();
        SText::Delete();
    }

    /** The English text of a key of a source module's string pack. */
    static juce::String Key(const char* module, const char* key)
    {
        return SText::Get()->GetStringPak(module)->GetJuceString(key);
    }

    ProgramLook m_Look;
};

} // namespace fixture
