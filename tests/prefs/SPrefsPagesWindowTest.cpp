// The preferences pages in the real preferences window: each control clicked or typed into,
// the preference it writes read from the store, and the value shown again after the window
// was closed and opened, and after another program wrote the key while it was closed.

#include "prefs/PrefsWindowFixture.h"

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "prefs/SPrefsExport.h"
#include "prefs/SPrefsGeneral.h"
#include "prefs/SPrefsNetwork.h"
#include "prefs/SPrefsPlugin.h"
#include "project/export/SExportFileSegmentNaming.h"

namespace
{
/** Another program's view of the preference files: a store of its own over the same files. */
void WriteAsAnotherProgram(const std::function<void(SUserPrefs&, SAppPrefs&)>& write)
{
    // The two stores live only for this call, so the window can learn of the change through the
    // files alone and not through the program's own stores.
    SUserPrefs user(SUserPrefs::DefaultFile(), nullptr);
    SAppPrefs shared(SAppPrefs::DefaultFile(), nullptr);
    write(user, shared);
}

// Turns a flag into text, so that check boxes, menus and fields can be compared in the same table.
juce::String OnOff(bool on)
{
    return on ? "on" : "off";
}

using PagesWindowTest = PrefsWindowTest;
} // namespace

// Takes each control through the same cycle: act, read the store, reopen, write from outside,
// reopen. The rows share one dialog and one set of files, so a row starts from what the rows
// before it left behind.
TEST_F(PagesWindowTest, EveryControlWritesAtItsMomentAndIsShownAgainFromThePreference)
{
    struct Row
    {
        const char* what;
        // The index of the page's button: here 0 is General, 4 Export, 5 Plug-in Hosts and 7
        // Network.
        int page;
        /** What the user does on the shown page. */
        std::function<void()> act;
        /** The stored value, as text. */
        std::function<juce::String()> stored;
        // What the store holds, which can differ from what the page shows: for the frame rate the
        // store gives "25", while the menu shows a label such as "24 fps".
        juce::String storedAfterAct;
        /** The value the page shows, as text. */
        std::function<juce::String(SPrefsDialog&)> shown;
        /** Another program's write while the window is closed, and what the page shows then. */
        std::function<void(SUserPrefs&, SAppPrefs&)> writeElsewhere;
        // Not simply the value written: the sound format written as 3 is shown as "Digital Video
        // (48k)", and the save location box stays "on" although its flag was cleared.
        juce::String shownAfterElsewhere;
    };
    // These helpers take the dialog as an argument and look the page up at each use. The name must
    // match the page and its type, because the cast result is dereferenced directly.
    const auto general = [](SPrefsDialog& d) -> SPrefsGeneral& { return *dynamic_cast<SPrefsGeneral*>(d.getComponentForPage("General")); };
    const auto exportPage = [](SPrefsDialog& d) -> SPrefsExport& { return *dynamic_cast<SPrefsExport*>(d.getComponentForPage("Export")); };
    const auto network = [](SPrefsDialog& d) -> SPrefsNetwork& { return *dynamic_cast<SPrefsNetwork*>(d.getComponentForPage("Network")); };
    const auto plugin = [](SPrefsDialog& d) -> SPrefsPlugin& { return *dynamic_cast<SPrefsPlugin*>(d.getComponentForPage("Plug-in Hosts")); };
    // The two message flags share one preference, so the outside write of 0 in the import audio
    // row clears both. The save location row after it therefore starts with its flag clear, and
    // its click sets it.
    const Row rows[] = {
        {"show timeline", 0, [&] { Click(general(*m_Dialog).GetShowTimelineBox()); },
         [] { return OnOff(SUserPrefs::Get()->GetShowTimelineWithNewDoc()); }, "off",
         [&](SPrefsDialog& d) { return OnOff(general(d).GetShowTimelineBox().getToggleState()); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetShowTimelineWithNewDoc(true); }, "on"},
        {"wide layout", 0, [&] { Click(general(*m_Dialog).GetWideLayoutBox()); },
         [] { return OnOff(SUserPrefs::Get()->GetAllowWideLayout()); }, "off",
         [&](SPrefsDialog& d) { return OnOff(general(d).GetWideLayoutBox().getToggleState()); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetAllowWideLayout(true); }, "on"},
        {"import audio (flag 11)", 0, [&] { Click(general(*m_Dialog).GetImportAudioBox()); },
         [] { return OnOff(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioImport)); }, "on",
         [&](SPrefsDialog& d) { return OnOff(general(d).GetImportAudioBox().getToggleState()); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetTellUserOnceFlags(0); }, "off"},
        // Shown from the flag when the page was built only: another program's clear is not seen.
        {"save location (flag 12)", 0, [&] { Click(general(*m_Dialog).GetSaveLocationBox()); },
         [] { return OnOff(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioLocation)); }, "on",
         [&](SPrefsDialog& d) { return OnOff(general(d).GetSaveLocationBox().getToggleState()); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetTellUserOnceFlags(0); }, "on"},
        {"default length", 0,
         [&] {
             // The typed time is 12 seconds and no frames, stored as a number of seconds and
             // compared as the text "12".
             STimeEdit& field = general(*m_Dialog).GetDefaultLengthField();
             Type(field, "00:00:12:00", true);
         },
         [] { return juce::String(SUserPrefs::Get()->GetQFDefaultLength()); }, "12",
         [&](SPrefsDialog& d) { return juce::String(general(d).GetDefaultLengthField().GetTime().GetSeconds()); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetQFDefaultLength(40.0); }, "40"},
        {"frame rate", 0,
         [&] { general(*m_Dialog).GetFrameRateMenu().setSelectedId(6, juce::sendNotificationSync); },
         [] { return juce::String(SUserPrefs::Get()->GetFrameRate()); }, "25",
         [&](SPrefsDialog& d) { return general(d).GetFrameRateMenu().getText(); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetFrameRate(24); }, "24 fps"},
        {"embed project", 4, [&] { Click(exportPage(*m_Dialog).GetEmbedBox()); },
         [] { return OnOff(SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles()); }, "off",
         [&](SPrefsDialog& d) { return OnOff(exportPage(d).GetEmbedBox().getToggleState()); },
         [](SUserPrefs&, SAppPrefs& a) { a.SetEmbedProjectDataInExportedFiles(true); }, "on"},
        {"export template", 4,
         [&] { Type(exportPage(*m_Dialog).GetTemplateField(), "#SN take", true); },
         [] { return SUserPrefs::Get()->GetExportTemplateString().GetJuceString(); }, "#SN take",
         [&](SPrefsDialog& d) { return exportPage(d).GetTemplateField().getText(); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetExportTemplateString(SString(u"#BN only")); }, "#BN only"},
        {"plug-in sound format", 5,
         [&] { plugin(*m_Dialog).GetSoundFormatMenu().setSelectedId(3, juce::sendNotificationSync); },
         [] { return juce::String(SUserPrefs::Get()->GetPremProSampleRate()); }, "2",
         [&](SPrefsDialog& d) { return plugin(d).GetSoundFormatMenu().getText(); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetPremProSampleRate(3); }, "Digital Video (48k)"},
        {"plug-in folder option", 5, [&] { Click(plugin(*m_Dialog).GetFolderChoice(1)); },
         [] { return juce::String(SUserPrefs::Get()->GetPremProFolderOption()); }, "1",
         [&](SPrefsDialog& d) {
             // Returns the index of the choice that is switched on, which is the number stored for
             // the folder option.
             for (int i = 0; i < 3; ++i)
                 if (plugin(d).GetFolderChoice(i).getToggleState())
                     return juce::String(i);
             // Reached when no choice is on; a text that matches no index makes the comparison
             // fail and shows the reason.
             return juce::String("none");
         },
         [](SUserPrefs& u, SAppPrefs&) { u.SetPremProFolderOption(2); }, "2"},
        {"plug-in host", 5,
         [&] { plugin(*m_Dialog).GetHostMenu().setSelectedId(5, juce::sendNotificationSync); },
         [] { return juce::String(SUserPrefs::Get()->GetAppLinkSelectedOption()); }, "5",
         [&](SPrefsDialog& d) { return plugin(d).GetHostMenu().getText(); },
         [](SUserPrefs& u, SAppPrefs&) { u.SetAppLinkSelectedOption(6); }, "Apple Final Cut Pro X"},
        {"strict naming", 7, [&] { Click(network(*m_Dialog).GetStrictBox()); },
         [] { return OnOff(SAppPrefs::Get()->GetStrictExportNaming()); }, "off",
         [&](SPrefsDialog& d) { return OnOff(network(d).GetStrictBox().getToggleState()); },
         [](SUserPrefs&, SAppPrefs& a) { a.SetStrictExportNaming(true); }, "on"},
    };
    // Opened once before the loop; each round ends with the window open again, ready for the next
    // row.
    Open();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Click(*m_Dialog->GetPageButton(row.page));
        // Makes sure the click really changed the page before the row acts on its controls. The
        // button carries the name of its page, which gives the component to compare with.
        ASSERT_EQ(m_Dialog->GetCurrentPage(), m_Dialog->getComponentForPage(m_Dialog->GetPageButton(row.page)->getName()));
        row.act();
        EXPECT_EQ(row.stored(), row.storedAfterAct) << "written at once";
        // Remembered from the page and not written in the table, so the check after reopening
        // compares the page with itself, whatever label a menu uses.
        const juce::String shownAfterAct = row.shown(*m_Dialog);
        Close();
        Open();
        EXPECT_EQ(row.shown(*m_Dialog), shownAfterAct) << "shown again after reopening";
        Close();
        // Written while the window is closed, so the next display has to fetch the value anew and
        // cannot rely on what the controls still hold.
        WriteAsAnotherProgram(row.writeElsewhere);
        Open();
        EXPECT_EQ(row.shown(*m_Dialog), row.shownAfterElsewhere) << "read again on showing";
    }
}

TEST_F(PagesWindowTest, AllEightPagesInTheProgramsLook)
{
    Open();
    // In the order of the page buttons, since the page index picks the name. The list has eight
    // entries and must grow with the number of pages.
    const char* const names[] = {"prefs_general.png", "prefs_albums.png", "prefs_folders.png", "prefs_internet.png",
                                 "prefs_export.png",  "prefs_plugin.png", "prefs_store.png",   "prefs_network.png"};
    for (int i = 0; i < SPrefsDialog::kNumPages; ++i)
    {
        Click(*m_Dialog->GetPageButton(i));
        // The pages share one area, 575 wide and 465 high, which runs from 75 down to 540.
        EXPECT_EQ(m_Dialog->GetCurrentPage()->getBounds(), juce::Rectangle<int>(0, 75, 575, 465));
        Shoot(names[i]);
    }
}

TEST_F(PagesWindowTest, NothingIsWrittenByPagesThatAreOnlyLookedAt)
{
    // Stored beforehand because the Plug-in Hosts page writes 3 itself when no host is stored.
    // That write would change the file and hide what this test looks for.
    SUserPrefs::Get()->SetAppLinkSelectedOption(3);
    // Reads both files from the disk, not through the stores, so a value written again or a key
    // added shows up as a difference.
    const auto fileText = [] {
        return juce::File(SUserPrefs::DefaultFile().string()).loadFileAsString() + "|" +
               juce::File(SAppPrefs::DefaultFile().string()).loadFileAsString();
    };
    // Taken after the host was stored and before the window opens, so opening, visiting the pages
    // and closing are all covered.
    const juce::String before = fileText();
    Open();
    for (int i = 0; i < SPrefsDialog::kNumPages; ++i)
        Click(*m_Dialog->GetPageButton(i));
    Close();
    EXPECT_EQ(fileText(), before);
}

// Measures each label's text with the font it is drawn in and compares the width with the space
// inside the label.
TEST_F(PagesWindowTest, EveryOneLineLabelOfEveryPageShowsItsWholeText)
{
    // A label of one line cuts its text off with "..." when the text is wider than the label:
    // each page's one-line labels, as shown, hold their whole text.
    Open();
    for (int i = 0; i < SPrefsDialog::kNumPages; ++i)
    {
        Click(*m_Dialog->GetPageButton(i));
        juce::Component& page = *m_Dialog->GetCurrentPage();
        for (juce::Component* child : page.getChildren())
        {
            // The cast gives null for children that are not labels; those are passed over together
            // with hidden labels, empty ones and texts that contain a line break.
            auto* label = dynamic_cast<juce::Label*>(child);
            if (label == nullptr || !label->isVisible() || label->getText().isEmpty() || label->getText().containsChar('\n'))
                continue;
            // Asked from the look and feel, as it is when the label is drawn; the label's own font
            // could give another width.
            const juce::Font font = label->getLookAndFeel().getLabelFont(*label);
            // For a font 14 pixels high, a label of 28 pixels or more counts as having several
            // lines, while one of 27 is measured.
            if (label->getHeight() >= 2 * font.getHeight())
                continue; // room for more lines: the text wraps
            // The text has the width between the borders: a label 100 wide with 5 on each side
            // leaves 90.
            const float room = static_cast<float>(label->getWidth() - label->getBorderSize().getLeftAndRight());
            EXPECT_LE(font.getStringWidthFloat(label->getText()), room)
                << "page " << i << ": \"" << label->getText() << "\" in " << label->getWidth() << " px";
        }
    }
    // The loop ends on the last page, so General is shown again for the picture.
    Click(*m_Dialog->GetPageButton(0));
    Shoot("prefs_general_labels.png");
}
