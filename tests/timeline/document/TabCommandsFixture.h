#pragma once
// A document tab over two audio tracks, A with a clip at 1 s and B with one at 4 s, for the
// tests of its commands, keys and menus; menus shown for real are answered or dismissed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "timeline/document/SJuceTimelineView.h"
#include "timeline/headers/HeaderFixture.h"

namespace tabcommands
{
/** A mouse event at a point of a component. */
inline juce::MouseEvent MouseAt(juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {})
{
    const juce::Point<float> at = p.toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

/** Answers the next popup menu the tab shows: the id to end it with (0 dismisses); sees the menu window first. */
inline void AnswerNextMenu(int id, std::function<void(juce::Component&)> look = {})
{
    juce::MessageManager::callAsync([id, look] {
        juce::Component* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr)
        {
            ADD_FAILURE() << "no menu is showing";
            return;
        }
        if (look)
            look(*menu);
        if (id == 0)
            juce::PopupMenu::dismissAllActiveMenus();
        else
            menu->exitModalState(id);
    });
}

class TabTest : public headers::HeaderTest
{
public:
    void SetUp() override
    {
        HeaderTest::SetUp();
        // The tab's own document, opened as a new one, then given the two tracks.
        m_Tab = std::make_unique<SJuceTimelineView>();
        m_Tab->NewDocument(nullptr);
        Flush();
        Project().GetRootTrack()->ClearChildTracks();
        a = CommandTest::Named(Project(), u"A");
        b = CommandTest::Named(Project(), u"B");
        clipA = Place(*a, 1.0);
        clipB = Place(*b, 4.0);
        Flush();
        m_Tab->setSize(1000, 500);
        m_Tab->GetHeaderHost().GetPane().Initialize();
        m_Tab->GetLanesHost().GetPane().AdjustTimelineStartEnd();
        m_Tab->ApplyProjectZoom();
        Flush();
    }
    void TearDown() override
    {
        SJuceTimelineView::SetRenameTrackPrompt(nullptr);
        if (m_Tab != nullptr)
            m_Tab->PreDestroy();
        m_Tab.reset();
        HeaderTest::TearDown();
    }

    long UndoSteps() { return Controller().GetUndoController().GetUndoCount(); }
    SProjectData& Project() { return m_Tab->GetDocument(); }
    SQVRProjectController& Controller() { return m_Tab->GetController(); }
    SQVRCommandController& Cmd() { return *m_Tab->GetCommandController(); }
    SJuceTimelineView& Tab() { return *m_Tab; }

    /** The group or audio track of the name now (an undo puts copies in place), or null. */
    SSeqTrack* TrackNamed(const char16_t* name)
    {
        for (const auto& child : Project().GetRootTrack()->GetChildTrackList())
            if (child->GetName() == SString(name))
                return dynamic_cast<SSeqTrack*>(child.get());
        return nullptr;
    }

    /** The clip on A selected, and A the selected track. */
    void SelectClipA()
    {
        Cmd().SelectElement(clipA, true);
        Cmd().SelectTrackExclusive(Project().FindTrack(static_cast<unsigned long>(Project().FindTrackIndex(a))));
        Flush();
    }

    std::unique_ptr<SJuceTimelineView> m_Tab;
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    std::shared_ptr<Piece> clipA, clipB;
};
} // namespace tabcommands
