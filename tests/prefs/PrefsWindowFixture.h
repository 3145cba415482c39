#pragma once
// The preferences window as the user meets it, over the library tests' synthetic catalogue and
// environment (fresh preferences, common folder and string database per test): the real
// window shown under the X server, clicks through its peer, message boxes, folder panels and
// the desktop's address opener answered and recorded.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/start/STunewrightCore.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "platform/process/UrlOpener.h"
#include "prefs/SPrefsDialog.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

class PrefsWindowTest : public fixture::CatalogueTest
{
protected:
    void SetUp() override
    {
        fixture::CatalogueTest::SetUp();
        m_Tree = std::make_unique<fixture::SyntheticTree>(*m_Environment);
        // The user owns "Alpha Strings" and "Gamma Effects".
        ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                         "INSERT OR REPLACE INTO UserLibInfo(LibID, IsOwned) VALUES(1, 1), (3, 1)"));
        auto opener = std::make_unique<platform::MemoryUrlOpener>();
        m_Opener = opener.get();
        platform::SetUrlOpener(std::move(opener));
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return m_BoxAnswer;
        });
        SFileChooser::SetAnswerer([this](const SFilePanelRequest&) {
            juce::Array<juce::File> chosen;
            if (m_ChosenFolder != juce::File())
                chosen.add(m_ChosenFolder);
            return chosen;
        });
        m_Dialog = std::make_unique<SPrefsDialog>();
    }

    void TearDown() override
    {
        if (m_Dialog && m_Dialog->GetDialogWindow() != nullptr)
            Close();
        Settle(); // what the closing page left to do after it hid
        m_Dialog.reset();
        SFileChooser::SetAnswerer(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        platform::SetUrlOpener(nullptr);
        SImage::Destroy();
        STunewrightCore::Destroy();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        m_Tree.reset();
        fixture::CatalogueTest::TearDown();
    }

    static bool PumpUntil(const std::function<bool()>& condition)
    {
        const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }

    /** Lets the window's pending asynchronous notifications and paints run. */
    static void Settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

    juce::DialogWindow& Open()
    {
        m_Dialog->Show();
        EXPECT_TRUE(PumpUntil([this] {
            return m_Dialog->GetDialogWindow() != nullptr && m_Dialog->GetDialogWindow()->isShowing();
        }));
        Settle();
        return *m_Dialog->GetDialogWindow();
    }

    void Close()
    {
        m_Dialog->GetDialogWindow()->closeButtonPressed();
        ASSERT_TRUE(PumpUntil([this] { return m_Dialog->GetDialogWindow() == nullptr; }));
    }

    /** A real click of the left button on a component of the open window. */
    void Click(juce::Component& target, int clicks = 1)
    {
        juce::DialogWindow& window = *m_Dialog->GetDialogWindow();
        ASSERT_TRUE(target.isShowing()) << target.getName();
        const juce::Point<float> at = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        for (int i = 0; i < clicks; ++i)
        {
            m_Time += i == 0 ? 1000 : 60;
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                               juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time + 20);
        }
        Settle();
    }

    /** Shows a page by a click of its button (0 General … 7 Network) and gives the page. */
    template <typename Page>
    Page& ShowPage(int index)
    {
        Click(*m_Dialog->GetPageButton(index));
        Page* page = dynamic_cast<Page*>(m_Dialog->GetCurrentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }

    /**
        Types into a text field as the keyboard does, through the field's own key handling
        (no keyboard focus needed): select all, the characters, then
        Return when asked.
    */
    static void Type(juce::TextEditor& field, const juce::String& text, bool thenReturn)
    {
        field.selectAll();
        if (text.isEmpty())
            field.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
        for (const juce::juce_wchar c : text)
            field.keyPressed(juce::KeyPress(c, juce::ModifierKeys(), c));
        Settle();
        if (thenReturn)
            field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        Settle();
    }

    void Shoot(const char* name)
    {
        Settle();
        Save(Snapshot(*m_Dialog->GetDialogWindow()), name);
    }

    std::unique_ptr<fixture::SyntheticTree> m_Tree;
    std::unique_ptr<SPrefsDialog> m_Dialog;
    platform::MemoryUrlOpener* m_Opener = nullptr;
    std::vector<std::string> m_Boxes;
    int m_BoxAnswer = 1;
    juce::File m_ChosenFolder;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
