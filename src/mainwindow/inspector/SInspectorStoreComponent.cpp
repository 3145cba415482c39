/*
 * Shows one cue in three tabs and writes the user's notes back through the page's own copy of that
 * cue. SetCue saves pending notes, takes the new copy and lets PostSetCue turn it into title and
 * text pairs, lyrics and notes. The fact list builds one box per pair and places the boxes in
 * resized, which measures each text at the current width. The notes tab keeps a changed flag that
 * typing raises and that a save or a new text clears; the save moments all end in its
 * SaveCurrentNotes.
 */
#include "mainwindow/inspector/SInspectorStoreComponent.h"

#include "foundation/log/SLogFile.h"
#include "foundation/system/SLocation.h"
#include "platform/process/UrlOpener.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SColorMgr.h"

namespace
{
constexpr int kStoreInfoContentWidth = 460;
constexpr int kStoreInfoContentMinHeight = 305;
const juce::String kStoreLicenseTitle("License");
const juce::String kStoreLicenseLinkText("Click here to view your licenses.");
} // namespace

// ----- one fact -----

SInspectorStoreComponent::SInfoBox::SInfoBox(const juce::String& title, const juce::String& text, bool showLink)
    : juce::Label(title, title), m_bShowLink(showLink)
{
    m_Text.setReadOnly(true);
    m_Text.setMultiLine(true, true);
    m_Text.setCaretVisible(false);
    m_Text.setColour(juce::TextEditor::textColourId, kTextColor);
    m_Text.setColour(juce::TextEditor::backgroundColourId, kBackgroundColor);
    m_Text.setColour(juce::TextEditor::outlineColourId, kBackgroundColor);
    m_Text.setColour(juce::TextEditor::focusedOutlineColourId, kBackgroundColor);
    m_Text.setFont(juce::Font(14.0f));
    m_Text.setText(text, false);
    if (m_bShowLink)
    {
        m_Link.setButtonText(kStoreLicenseLinkText);
        m_Link.setFont(juce::Font(14.0f), false, juce::Justification::bottomLeft);
        m_Link.setColour(juce::HyperlinkButton::textColourId, kHyperlinkColor);
        // The address is built at each click, not when the box is made.
        m_Link.onClick = [] { platform::GetUrlOpener().Open(SInspectorStoreComponent::LicencesAddress().toStdString()); };
    }
}

// ----- Track Info -----

SInspectorStoreComponent::SInfoDisplay::SInfoDisplay(SInspectorStoreComponent& owner) : m_Owner(owner)
{
    m_Look.setColour(juce::Label::textColourId, kBrightTextColor);
    m_Viewport.setScrollBarsShown(true, false);
    // The false leaves ownership here: m_Content is a member, so the viewport must not delete it.
    m_Viewport.setViewedComponent(&m_Content, false);
    m_Content.setSize(kStoreInfoContentWidth, kStoreInfoContentMinHeight);
    // Stays hidden, as it serves only to add up the height of the texts.
    m_Measure.setVisible(false);
    m_Measure.setBounds(16, 16, kStoreInfoContentWidth, 100);
    m_Measure.SetWidth(kStoreInfoContentWidth);
    m_Measure.SetIndent(20);
    m_Measure.SetBetweenLinesSpace(15);
    m_Measure.SetBorderSize(0);
    m_Measure.SetFontSizes(14.0f, 14.0f);
    m_Measure.SetColors(kBrightTextColor, kTextColor);
    m_Content.addChildComponent(m_Measure);
    addAndMakeVisible(m_Viewport);
}

SInspectorStoreComponent::SInfoDisplay::~SInfoDisplay()
{
    // The boxes point at m_Look, a member of this object, and must let go of it before it is
    // destroyed.
    for (const std::unique_ptr<SInfoBox>& box : m_Boxes)
        box->setLookAndFeel(nullptr);
}

void SInspectorStoreComponent::SInfoDisplay::SetInfoText(const juce::StringArray& pairs)
{
    m_Measure.ClearText();
    // Stops at the last complete pair: of five entries the first four make two facts and the fifth
    // is ignored. The loop that makes the boxes has the same bound, so both see the same pairs.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        m_Measure.AddText(pairs[i], pairs[i + 1]);
    m_Measure.DoneAddingText();

    for (const std::unique_ptr<SInfoBox>& box : m_Boxes)
        box->setLookAndFeel(nullptr);
    // Destroying a box also takes its label, text and link out of m_Content, since a juce
    // component leaves its parent when it is destroyed.
    m_Boxes.clear();
    for (int i = 0; i + 1 < pairs.size(); i += 2)
    {
        const juce::String& title = pairs[i];
        juce::String text = pairs[i + 1];
        // Newlines at the end would count as empty lines when resized measures the text; "abc"
        // followed by two newlines becomes "abc".
        while (text.endsWithChar('\n'))
            text = text.dropLastCharacters(1);
        // Every licence entry is the link to the user's licences, whatever its code.
        const bool isLicense = title == kStoreLicenseTitle;
        auto box = std::make_unique<SInfoBox>(title, text, isLicense);
        box->setFont(juce::Font(14.0f, juce::Font::bold));
        box->setLookAndFeel(&m_Look);
        box->addListener(this);
        m_Content.addAndMakeVisible(*box);
        // Text and link are children of m_Content beside the label, not inside it, so resized has
        // to place them separately. The text editor of a licence box is not shown, but it still
        // holds the code that resized measures to size the link.
        if (isLicense)
            m_Content.addAndMakeVisible(box->GetLink());
        else
            m_Content.addAndMakeVisible(box->GetTextEditor());
        m_Boxes.push_back(std::move(box));
    }
    m_Content.setSize(m_Content.getWidth(), std::max(kStoreInfoContentMinHeight, static_cast<int>(m_Measure.GetTotalHeight()) + 30));
    // The new boxes have no bounds yet, and replacing them does not make juce call resized unless
    // the size changes too.
    resized();
}

void SInspectorStoreComponent::SInfoDisplay::resized()
{
    const int width = getWidth();
    m_Viewport.setBounds(getLocalBounds());
    // The height of 700 is provisional; the sum of the boxes replaces it at the end.
    m_Content.setBounds(0, 0, width, 700);
    // a is the top of the next box. With a width of 400 and two texts 17 high, the first title is
    // at 30 and its text at 44, 340 wide; the second title is at 30 + 17 + 25 = 72, and the
    // content ends at 72 + 17 + 55 = 144. Without boxes it is 60 high.
    int a = m_Boxes.empty() ? 60 : 30;
    for (size_t i = 0; i < m_Boxes.size(); ++i)
    {
        SInfoBox& box = *m_Boxes[i];
        box.setBounds(20, a, width, 14);
        juce::TextLayout layout;
        juce::AttributedString measured(box.GetTextEditor().getText());
        measured.setFont(juce::Font(14.0f));
        measured.setWordWrap(juce::AttributedString::byWord);
        // The layout width is kept at 1 or more, also while the page is narrower than 60 or has no
        // size yet.
        layout.createLayout(measured, static_cast<float>(std::max(1, width - 60)));
        const int h = static_cast<int>(std::ceil(layout.getHeight()));
        box.GetTextEditor().setBounds(40, a + 14, width - 60, h + 6);
        box.GetLink().setBounds(40, a + 14, width - 60, h + 6);
        a += i + 1 == m_Boxes.size() ? h + 55 : h + 25;
    }
    // Takes the width the viewport can show beside its scroll bar, so that the content does not
    // reach under it.
    m_Content.setSize(std::max(1, m_Viewport.getMaximumVisibleWidth()), a);
}

void SInspectorStoreComponent::SInfoDisplay::editorShown(juce::Label*, juce::TextEditor& editor)
{
    // Any editor that a title label opens is made read-only, so the title cannot be altered.
    editor.setMultiLine(true);
    editor.setReadOnly(true);
}

// ----- Lyrics -----

SInspectorStoreComponent::SLyricsDisplay::SLyricsDisplay()
{
    m_Text.setSize(350, 100);
    m_Text.SetBorderSize(15);
    m_Text.SetFontSize(14.0f);
    m_Text.SetTextColor(kTextColor);
    m_Viewport.setViewedComponent(&m_Text, false);
    addAndMakeVisible(m_Viewport);
}

void SInspectorStoreComponent::SLyricsDisplay::SetText(const juce::String& text)
{
    m_sText = text;
    m_Text.SetText(text);
}

void SInspectorStoreComponent::SLyricsDisplay::resized()
{
    m_Viewport.setBounds(getLocalBounds());
}

// ----- Notes -----

SInspectorStoreComponent::SLicenseDisplay::SLicenseDisplay(SInspectorStoreComponent& owner) : m_Owner(owner)
{
    m_Editor.setMultiLine(true, true);
    m_Editor.setReturnKeyStartsNewLine(true);
    m_Editor.setColour(juce::TextEditor::backgroundColourId, kLightBackgroundColor);
    m_Editor.setColour(juce::TextEditor::textColourId, kBrightTextColor);
    m_Editor.addListener(this);
    addAndMakeVisible(m_Editor);
}

void SInspectorStoreComponent::SLicenseDisplay::SaveCurrentNotes()
{
    // The flag is taken and cleared before the cue is looked at, so a change made while a cue with
    // id 0 is shown ends here unwritten.
    const bool changed = m_bChanged;
    m_bChanged = false;
    SCueInfo& cue = m_Owner.GetCue();
    if (!changed || cue.GetCueID() <= 0)
        return;
    if (!cue.SetUserNotes(SString(m_Editor.getText())))
    {
        // The editor keeps the text, and the next save moment tries again.
        m_bChanged = true;
        SLogFile::Get()->LogDate(SString(juce::String("Inspector: the notes of cue ") + juce::String(cue.GetCueID()) +
                                         " were not saved in the library"));
        SMessageDialog::Get()->ShowMessage("ERR_NOTES_NOT_SAVED", SMessageDialogBase::kErrTypeOk);
    }
}

void SInspectorStoreComponent::SLicenseDisplay::SetNotes(const juce::String& text)
{
    // The false suppresses the change message, which would otherwise mark text that has just been
    // loaded as typed by the user.
    m_Editor.setText(text, false);
    m_bChanged = false;
}

void SInspectorStoreComponent::SLicenseDisplay::textEditorFocusLost(juce::TextEditor&)
{
    // Raised without comparing texts, so a focus loss writes the notes of a catalogue cue even
    // when nothing was typed.
    m_bChanged = true;
    SaveCurrentNotes();
}

void SInspectorStoreComponent::SLicenseDisplay::resized()
{
    m_Editor.setBounds(20, 20, getWidth() - 40, getHeight() - 40);
}

// ----- the page -----

SInspectorStoreComponent::SInspectorStoreComponent() : m_Info(*this), m_Notes(*this)
{
    setSize(400, 300);
    // The tabs do not own their pages (the last argument is false), because the pages are members
    // of this component.
    m_Tabs.addTab("Track Info", kBackgroundColor, &m_Info, false);
    m_Tabs.addTab("Lyrics", kBackgroundColor, &m_Lyrics, false);
    m_Tabs.addTab("Notes", kBackgroundColor, &m_Notes, false);
    addAndMakeVisible(m_Tabs);
}

SInspectorStoreComponent::~SInspectorStoreComponent()
{
    // Notes typed and not yet saved at one of the save moments are kept, also at the quit.
    SaveCurrentNotes();
}

void SInspectorStoreComponent::SetCue(const SCueInfo& cue)
{
    // Must come before m_Cue is replaced: the save writes to the cue the page holds at that
    // moment, so in the other order the old cue's notes would land on the new one.
    SaveCurrentNotes();
    m_Cue = cue;
    PostSetCue();
}

void SInspectorStoreComponent::PostSetCue()
{
    std::vector<SString> entries;
    m_Cue.GetCombinedInfoVector(entries);
    juce::StringArray pairs;
    for (const SString& entry : entries)
        pairs.add(entry.GetJuceString());
    // The licence entry comes last. A code is shown as it is, a cue with a name but no code gets
    // "Legacy", and a cue with neither, such as an empty one, gets no licence box.
    const juce::String code = m_Cue.GetLicenseCode().GetJuceString();
    if (code.isNotEmpty())
        pairs.addArray(juce::StringArray{kStoreLicenseTitle, code});
    else if (m_Cue.GetCueName().GetJuceString().isNotEmpty())
        pairs.addArray(juce::StringArray{kStoreLicenseTitle, "Legacy"});

    // With an id of 0 or below lyrics and notes stay blank, which matches the save, as that writes
    // nothing for such a cue.
    const bool catalogue = m_Cue.GetCueID() > 0;
    m_Info.SetInfoText(pairs);
    m_Lyrics.SetText(catalogue ? m_Cue.GetLyrics().GetJuceString() : juce::String());
    m_Notes.SetNotes(catalogue ? m_Cue.GetUserNotes().GetJuceString() : juce::String());
}

juce::String SInspectorStoreComponent::LicencesAddress()
{
    return SLocation::Get()->BuildSecureLink(SString(juce::String("/backstage/music/"))).GetJuceString();
}

void SInspectorStoreComponent::resized()
{
    m_Tabs.setBounds(getLocalBounds());
}
