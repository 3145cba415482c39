#pragma once
// The main window's tests share this: the shell started in-process on the small demo library
// with the log switched on, the window's own log lines, and real clicks given to its peer.

#include "e2e/WindowRoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SVerticalStripContainer.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/tabs/STabCloseButton.h"
#include "app/shell/controller/SApplicationController.h"
#include "mainwindow/window/SMasterWindow.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"

class MasterWindowTest : public WindowRoadTest
{
protected:
    /** Starts the shell with the log switched on; the window shown at the size. */
    SMasterWindow& Start(int width = 1100, int height = 700, bool withFirstDocument = false)
    {
        std::ofstream(m_Environment->Common() / "debugoptions.txt") << "logging=on\n";
        EXPECT_TRUE(StartShell(withFirstDocument));
        SMasterWindow& window = *m_pWindow;
        window.setSize(width, height);
        Flush();
        return window;
    }

    /** The log's lines that begin "Main window ", without their dates. */
    std::vector<std::string> WindowLogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(SLogFile::Get()->GetFile().GetNativePath());
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find("Main window "); at != std::string::npos)
            {
                std::string text = line.substr(at);
                while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
                    text.pop_back();
                lines.push_back(text);
            }
        return lines;
    }

    /** A real click of the left button at a point of the window. */
    void Click(SMasterWindow& window, juce::Point<int> at)
    {
        m_Time += 1000;
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        juce::ModifierKeys::currentModifiers = down;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), down,
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                           m_Time + 30);
        Flush();
    }

    static juce::Point<int> CentreOf(SMasterWindow& window, juce::Component& c)
    {
        return window.getLocalPoint(&c, c.getLocalBounds().getCentre());
    }

    /**
        A point of the status bar between its children, where a click goes through to the tab
        bar under it; the bar's own centre when nothing covers it.
    */
    static juce::Point<int> OverTheTabBar(SMasterWindow& window)
    {
        juce::Component& bar = *window.GetStatusBar();
        for (int x = bar.getWidth() / 2; x > 0; x -= 5)
        {
            bool covered = false;
            for (juce::Component* child : bar.getChildren())
                covered = covered || (child->isVisible() && child->getBounds().contains(x, bar.getHeight() / 2));
            if (!covered)
                return window.getLocalPoint(&bar, juce::Point<int>(x, bar.getHeight() / 2));
        }
        return window.getLocalPoint(&bar, juce::Point<int>(1, bar.getHeight() / 2));
    }

    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

