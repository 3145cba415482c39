#pragma once
// The store windows' tests: the store client's test set-up (scripted store pages, recording
// collaborators, preferences in a temporary tree) with the program's string database and look,
// answered message boxes and an address opener that records.

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "platform/process/UrlOpener.h"
#include "store/StoreFixture.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SImage.h"

class StoreUiTest : public StoreTest
{
protected:
    StoreUiTest()
    {
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        auto opener = std::make_unique<platform::MemoryUrlOpener>();
        m_Opener = opener.get();
        platform::SetUrlOpener(std::move(opener));
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }

    ~StoreUiTest() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        platform::SetUrlOpener(nullptr);
        SImage::Destroy();
        // Let windows that closed and their pending icon calls go before the next test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

public:
    /**
        Waits, with the events running, until the condition holds; false after 120 s. Nothing
        waits for what should not come, so the limit only ends a hang: a web view's first page
        starts its page process, which on two busy cores has taken over 20 s.
    */
    static bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 120000.0;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }

protected:
    static bool HasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

    /** A picture of the content as its window shows it, saved under screenshots/. */
    static juce::Image Shoot(juce::Component& content, const char* name)
    {
        juce::Image image = Snapshot(content);
        Save(image, name);
        return image;
    }

    ProgramLook m_Look;
    platform::MemoryUrlOpener* m_Opener = nullptr;
    std::vector<std::string> m_Boxes;
};

#define SKIP_WITHOUT_DISPLAY()                                                                                   \
    if (!HasDisplay())                                                                                           \
    GTEST_SKIP() << "no display"
