#pragma once

#include "JuceHeader.h"
#include "mainwindow/layout/EPanelID.h"

class SHorizontalWindowStrip;

/**
    One titled, round-cornered frame of a panel strip around one panel, which it shows without
    owning. The frame that became active last draws the focus outline; a frame becomes active
    when the keyboard focus enters it or when the mouse is pressed inside it, and then reports
    what it shows to the main window, which moves the application focus there. A frame dragged
    onto another (description "SWindowPanel") is inserted before or after it. Main thread.
*/
class SWindowPanel : public juce::ResizableWindow, public juce::DragAndDropTarget
{
public:
    /** The description a drag of a frame carries. */
    static constexpr const char* kDragDescription = "SWindowPanel";
    /** The radius of the rounded corners. */
    static constexpr float kCornerRadius = 6.0f;

    /** A frame of `strip` with the name as title; the fourth argument is not used. */
    SWindowPanel(SHorizontalWindowStrip* strip, const juce::String& name, juce::Colour background, int, EPanel_ID id);
    /** Saves its width (SaveWidth) and is no longer the last focused frame. */
    ~SWindowPanel() override;

    /** Shows the panel, not owned, resized to the frame. */
    void ShowContent(juce::Component* content);
    /** Moves another frame next to this one, in this frame's strip. */
    void InsertWindow(SWindowPanel* frame, bool before);
    /** Whether the component is a child of this frame. */
    bool IsShowingContent(const juce::Component* content) const;
    /**
        Stores the width as the saved width its id keeps in the panel table (upper-right or
        upper-middle) of the layout record; other ids store nothing.
    */
    void SaveWidth();

    EPanel_ID GetID() const { return m_eID; }
    void SetID(EPanel_ID id) { m_eID = id; }
    SHorizontalWindowStrip* GetStrip() const { return m_pStrip; }
    void SetStrip(SHorizontalWindowStrip* strip) { m_pStrip = strip; }
    /** Whether this is the frame that became active last. */
    bool IsActivePanel() const { return s_pLastFocusedWindowPanel == this; }
    /** What the frame reports when it becomes active: its content's id (a tab holder's front tab), else its own. */
    EPanel_ID GetReportedID() const;
    /**
        Makes this the active frame: its strip's maker (the main window) gets what it shows,
        the previous active frame and this one repaint. Nothing while the window shuts down
        or when this frame is already the active one.
    */
    void BecomeActive();

    /** The frame that became active last, or null. */
    static SWindowPanel* s_pLastFocusedWindowPanel;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override {}
    void paintOverChildren(juce::Graphics& g) override;
    void activeWindowStatusChanged() override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    bool IsDropHighlighted() const { return m_bDropHighlight; }
    bool IsInsertBefore() const { return m_bInsertBefore; }

private:
    SHorizontalWindowStrip* m_pStrip;
    bool m_bDropHighlight = false;
    juce::Point<int> m_DragPosition;
    bool m_bInsertBefore = false;
    EPanel_ID m_eID;
};
