#pragma once
// The set-up of tests that open the toolkit's boxes: the program's string database, per-user
// preferences in a temporary folder, and no answerer left over from another test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "JuceHeader.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/text/SText.h"
#include "foundation/prefs/SUserPrefs.h"
#include "support/TempTree.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SJuceAskStringDlg.h"
#include "ui/dialogs/SMessageDialog.h"

class UiTest : public testing::Test
{
protected:
    UiTest()
    {
        if (const char* saved = std::getenv("XDG_CONFIG_HOME"))
            m_SavedConfig = saved;
        ::setenv("XDG_CONFIG_HOME", m_Tree.Folder("config").c_str(), 1);
        SUserPrefs::Delete();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        Reset();
    }

    ~UiTest() override
    {
        Reset();
        SUserPrefs::Delete();
        if (m_SavedConfig)
            ::setenv("XDG_CONFIG_HOME", m_SavedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // Let windows that closed and their pending icon calls go before the next test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    static bool HasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    /** The English text of a key of a module's string pack. */
    static juce::String Text(const char* module, const char* key)
    {
        return SText::Get()->GetStringPak(module)->GetJuceString(key);
    }

    static void Reset()
    {
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::SetRunMode(SRunModeInfo());
        SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
        SFileChooser::SetAnswerer(nullptr);
        SJuceAskStringDlg::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
    }

    TempTree m_Tree;

private:
    std::optional<std::string> m_SavedConfig;
};

#define SKIP_WITHOUT_DISPLAY()                                                                                   \
    if (!HasDisplay())                                                                                           \
    GTEST_SKIP() << "no display"
