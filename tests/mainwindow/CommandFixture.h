#pragma once
// What the command and menu tests share: the shell started on the small demo with the main
// window, and the four states the window's commands and menus are asked in.

#include "e2e/WindowRoadFixture.h"

#include "mainwindow/window/SMasterWindow.h"

/** The four states the table is asked in. */
enum eWindowState
{
    kNoDocument,
    kDocument,
    kBinFocused,
    kSearchFocused
};

class CommandFixture : public WindowRoadTest
{
protected:
    SMasterWindow& Start()
    {
        EXPECT_TRUE(StartShell());
        m_pWindow->setSize(1400, 800);
        Flush();
        return *m_pWindow;
    }

    /** Puts the window into the state: a document for all but the first, and the focus where named. */
    void Enter(SMasterWindow& window, eWindowState state)
    {
        if (state != kNoDocument && !window.HaveDocuments())
        {
            ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
        }
        Flush();
        switch (state)
        {
        case kNoDocument:
        case kSearchFocused:
            window.ShowStore(true);
            window.PanelBecameActive(kPanelSearch);
            ASSERT_TRUE(window.IsStoreFocused());
            break;
        case kDocument:
            window.ShowDocument(0, true);
            window.PanelBecameActive(kPanelDocument);
            ASSERT_FALSE(window.IsStoreFocused());
            ASSERT_FALSE(window.IsBinFocused());
            break;
        case kBinFocused:
            window.ShowBin();
            window.PanelBecameActive(kPanelBin);
            ASSERT_TRUE(window.IsBinFocused());
            break;
        }
        Flush();
    }
};
