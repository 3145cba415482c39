#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "library/records/SCueInfo.h"
#include "ui/components/STextComponent.h"
#include "ui/components/STitledText.h"

/**
    The inspector page of the cue selected in the search panel: the tabs "Track Info" (the cue's
    catalogue facts and its licence entry), "Lyrics" and "Notes", the user's own notes on the cue,
    kept in the library database. The page holds its own copy of the cue. Notes are written when
    another cue is set, when the page or the notes editor loses the keyboard focus, and when the
    window shuts down; only a catalogue cue (id above 0) has notes written. Main thread.
*/
class SInspectorStoreComponent : public juce::Component, public SCuratorInspectorStore
{
public:
    /** One fact: its title (the label itself) above a read-only text, or the licences link. */
    class SInfoBox : public juce::Label
    {
    public:
        SInfoBox(const juce::String& title, const juce::String& text, bool showLink);

        juce::TextEditor& GetTextEditor() { return m_Text; }
        juce::HyperlinkButton& GetLink() { return m_Link; }
        bool ShowsLink() const { return m_bShowLink; }

    private:
        juce::TextEditor m_Text;
        juce::HyperlinkButton m_Link;
        const bool m_bShowLink;
    };

    /** The "Track Info" tab: a scrolling list of fact boxes. */
    class SInfoDisplay : public juce::Component, public juce::Label::Listener
    {
    public:
        explicit SInfoDisplay(SInspectorStoreComponent& owner);
        ~SInfoDisplay() override;

        /** Shows pairs of entries: title, text, title, text, … */
        void SetInfoText(const juce::StringArray& pairs);
        int GetNumBoxes() const { return static_cast<int>(m_Boxes.size()); }
        SInfoBox& GetBox(int index) { return *m_Boxes[static_cast<size_t>(index)]; }
        juce::Component& GetContent() { return m_Content; }

        void resized() override;
        void labelTextChanged(juce::Label*) override {}
        void editorShown(juce::Label*, juce::TextEditor& editor) override;

    private:
        SInspectorStoreComponent& m_Owner;
        juce::LookAndFeel_V4 m_Look;
        juce::Viewport m_Viewport;
        juce::Component m_Content;
        STitledText m_Measure;
        std::vector<std::unique_ptr<SInfoBox>> m_Boxes;
    };

    /** The "Lyrics" tab. */
    class SLyricsDisplay : public juce::Component
    {
    public:
        SLyricsDisplay();
        void SetText(const juce::String& text);
        const juce::String& GetText() const { return m_sText; }
        void resized() override;

    private:
        juce::Viewport m_Viewport;
        STextComponent m_Text;
        juce::String m_sText;
    };

    /** The "Notes" tab: the notes editor, and the save of its text. */
    class SLicenseDisplay : public juce::Component, public juce::TextEditor::Listener
    {
    public:
        explicit SLicenseDisplay(SInspectorStoreComponent& owner);

        /** Writes the editor's text as the shown cue's notes when it changed and the cue has an id above 0. */
        void SaveCurrentNotes();
        /** Shows the text without a change and clears the changed flag. */
        void SetNotes(const juce::String& text);
        juce::TextEditor& GetEditor() { return m_Editor; }
        bool IsChanged() const { return m_bChanged; }

        void resized() override;
        void textEditorTextChanged(juce::TextEditor&) override { m_bChanged = true; }
        void textEditorFocusLost(juce::TextEditor&) override;

    private:
        SInspectorStoreComponent& m_Owner;
        bool m_bChanged = false;
        juce::TextEditor m_Editor;
    };

    SInspectorStoreComponent();
    ~SInspectorStoreComponent() override;

    // SCuratorInspectorStore
    /** Saves the notes of the cue shown so far, then shows a copy of this one. */
    void SetCue(const SCueInfo& cue) override;
    /** Does nothing: the page always shows its cue. */
    void ShowCueInfo(bool) override {}

    /** Fills the three tabs from the copy of the cue. */
    void PostSetCue();
    /** The notes tab's save (see SLicenseDisplay::SaveCurrentNotes). */
    void SaveCurrentNotes() { m_Notes.SaveCurrentNotes(); }

    const SCueInfo& GetCue() const { return m_Cue; }
    SCueInfo& GetCue() { return m_Cue; }
    juce::TabbedComponent& GetTabs() { return m_Tabs; }
    SInfoDisplay& GetInfoDisplay() { return m_Info; }
    SLyricsDisplay& GetLyricsDisplay() { return m_Lyrics; }
    SLicenseDisplay& GetNotesDisplay() { return m_Notes; }

    /** The address of the store's licences page. */
    static juce::String LicencesAddress();

    void resized() override;
    void focusLost(FocusChangeType) override { SaveCurrentNotes(); }

private:
    SCueInfo m_Cue;
    juce::TabbedComponent m_Tabs{juce::TabbedButtonBar::TabsAtTop};
    SInfoDisplay m_Info;
    SLyricsDisplay m_Lyrics;
    SLicenseDisplay m_Notes;
};
