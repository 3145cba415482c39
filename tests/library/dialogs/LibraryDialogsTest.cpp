// The library's modal dialogs, answered through the dialogs' answerer: in a real window under
// a display, and straight on the content where there is none.
#include "library/DialogFixture.h"
#include "library/records/SCueInfo.h"
#include "library/dialogs/SLibraryCopyCDDlg.h"
#include "library/dialogs/SLibraryFormatDlg.h"
#include "library/dialogs/SLibraryRemoveDlg.h"
#include "library/dialogs/SLicenseAgreementDlg.h"
#include "library/dialogs/SRequestMediaDlg.h"
#include "library/dialogs/SRequestSupportFolderDlg.h"

namespace {

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_dialogs_test
{
using namespace fixture;

// Show returns true only when the button is pressed with the box ticked. The box's state comes
// back through GetCopyAtMount as well, and closing the window leaves that flag as it was set. Each
// case installs its handler first, because Show calls it while the dialog is up and has its answer
// by the time it returns.
TEST_F(LibraryDialogs, RequestMediaAnswersWithTheCheckbox)
{
    // Handed to the dialogs by pointer, so it is declared outside the loop and outlives each of
    // them.
    SCueInfo cue;
    cue.SetLibraryName(Text("Alpha Strings"));
    cue.SetCueName(Text("Morning Light"));
    struct Case
    {
        const char* what;
        bool copyAtMount;
        std::function<int(SQueryRequestMediaDlg&)> act;
        // The value expected from Show, and the one expected from GetCopyAtMount after it.
        bool result, flagAfter;
    };
    const Case cases[] = {
        {"ticked, button", true, [](SQueryRequestMediaDlg& q) { return Click(q, q.GetButton()); }, true, true},
        {"unticked, button", false, [](SQueryRequestMediaDlg& q) { return Click(q, q.GetButton()); }, false, false},
        {"ticked by the user, button", false,
         [](SQueryRequestMediaDlg& q) {
             // The box is set before the click, since the click gives the answer that ends the
             // dialog.
             Tick(q.GetCheckbox(), true);
             return Click(q, q.GetButton());
         },
         true, true},
        {"unticked by the user, button", true,
         [](SQueryRequestMediaDlg& q) {
             Tick(q.GetCheckbox(), false);
             return Click(q, q.GetButton());
         },
         false, false},
        {"ticked, window closed", true, [](SQueryRequestMediaDlg& q) { return Close(q); }, false, true},
    };
    for (const Case& c : cases)
    {
        juce::String main, secondary;
        // Starts as the opposite of what is expected, so the check after Show also fails if the
        // handler never ran.
        bool tickedAtOpen = !c.copyAtMount;
        // The content is looked at in here, while the dialog is showing; what the checks need is
        // copied out to the locals of this round. The case's action comes last because its result
        // is the answer.
        Answer<SQueryRequestMediaDlg>([&](SQueryRequestMediaDlg& q) {
            main = q.GetMainLabel().getText();
            secondary = q.GetSecondaryLabel().getText();
            tickedAtOpen = q.GetCheckbox().getToggleState();
            return c.act(q);
        });
        SRequestMediaDlg dialog(nullptr);
        dialog.SetCue(&cue);
        dialog.SetCopyAtMount(c.copyAtMount);
        EXPECT_EQ(dialog.Show(nullptr, nullptr), c.result) << c.what;
        EXPECT_EQ(dialog.GetCopyAtMount(), c.flagAfter) << c.what;
        // The box has to open in the state given to SetCopyAtMount, before the case's action
        // touches it.
        EXPECT_EQ(tickedAtOpen, c.copyAtMount) << c.what;
        EXPECT_TRUE(main.contains("Alpha Strings")) << main;
        EXPECT_TRUE(secondary.contains("Morning Light")) << secondary;
        // The request is a pattern with a place for the library's name; a %s left in the label
        // would mean it was shown without being filled in.
        EXPECT_FALSE(main.contains("%s")) << main;
    }
}

// Declining and closing the window both come back as false, so a caller cannot tell them apart by
// the result of Show.
TEST_F(LibraryDialogs, LicenceAgreementIsAcceptedOnlyByAccept)
{
    struct Case
    {
        const char* what;
        std::function<int(SQueryLicenseAgreementDlg&)> act;
        bool result;
    };
    const Case cases[] = {
        {"accept", [](SQueryLicenseAgreementDlg& q) { return Click(q, q.GetAcceptButton()); }, true},
        {"decline", [](SQueryLicenseAgreementDlg& q) { return Click(q, q.GetDeclineButton()); }, false},
        {"window closed", [](SQueryLicenseAgreementDlg& q) { return Close(q); }, false},
    };
    for (const Case& c : cases)
    {
        juce::String header, agreement;
        bool readOnly = false;
        Answer<SQueryLicenseAgreementDlg>([&](SQueryLicenseAgreementDlg& q) {
            header = q.GetHeaderLabel().getText();
            juce::TextEditor& editor = q.GetAgreementEditor();
            readOnly = editor.isReadOnly() && editor.isMultiLine();
            // The keys go straight to the editor, which needs no keyboard focus this way. The text
            // is read only after both of them, so a typed x or a deleted letter would show in the
            // comparison below.
            editor.keyPressed(juce::KeyPress('x', juce::ModifierKeys(), 'x')); // typing is refused
            editor.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
            agreement = editor.getText();
            return c.act(q);
        });
        SLicenseAgreementDlg dialog(nullptr);
        dialog.SetLibraryName(Text("Alpha Strings"));
        dialog.SetAgreementText(Text("Buyers may use this music once."));
        EXPECT_EQ(dialog.Show(nullptr, nullptr), c.result) << c.what;
        // The expected header is built from the same keyed text with the name put in for %s, so
        // the check does not depend on the wording.
        EXPECT_EQ(header, Key("SLibraryMgrDlgs.cpp", "LICAGREE_LIBRARY_HEADER").replace("%s", "Alpha Strings"));
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(agreement, "Buyers may use this music once.");
    }
}

// Only the copy button gives true; refusing and closing the window give the same false.
TEST_F(LibraryDialogs, CopyFromDiscOnlyOnCopy)
{
    struct Case
    {
        const char* what;
        std::function<int(SQueryLibraryCopyCDDlg&)> act;
        bool result;
    };
    const Case cases[] = {
        {"copy", [](SQueryLibraryCopyCDDlg& q) { return Click(q, q.GetCopyButton()); }, true},
        {"don't copy", [](SQueryLibraryCopyCDDlg& q) { return Click(q, q.GetDontCopyButton()); }, false},
        {"window closed", [](SQueryLibraryCopyCDDlg& q) { return Close(q); }, false},
    };
    for (const Case& c : cases)
    {
        juce::String header;
        Answer<SQueryLibraryCopyCDDlg>([&](SQueryLibraryCopyCDDlg& q) {
            header = q.GetHeaderLabel().getText();
            return c.act(q);
        });
        SLibraryCopyCDDlg dialog(nullptr);
        dialog.SetLibraryName(Text("Gamma Effects"));
        EXPECT_EQ(dialog.Show(nullptr, nullptr), c.result) << c.what;
        EXPECT_TRUE(header.contains("Gamma Effects")) << header;
    }
}

// No dialog is shown here, so the fixture is not needed: SetFormats alone does the narrowing. In
// these cases 48k is kept over 44k and 22k, and 44k over 22k, wherever they stand in the list. A
// list with neither of the two comes back whole and in its order, as 22k and Streaming do.
TEST(SLibraryFormatDlgBase, OffersOneFormatOfSeveral)
{
    struct Case
    {
        std::vector<const char16_t*> given, offered;
    };
    const Case cases[] = {
        {{u"22k", u"44k", u"48k"}, {u"48k"}},
        {{u"44k", u"22k"}, {u"44k"}},
        {{u"22k", u"Streaming"}, {u"22k", u"Streaming"}},
        {{u"48K", u"44K"}, {u"48K", u"44K"}}, // the names are compared exactly
        {{u"48k"}, {u"48k"}},
        {{u"Alpha"}, {u"Alpha"}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<SString> given, offered;
        for (const char16_t* f : c.given)
            given.emplace_back(f);
        for (const char16_t* f : c.offered)
            offered.emplace_back(f);
        SLibraryFormatDlg dialog(nullptr);
        dialog.SetFormats(given);
        EXPECT_EQ(dialog.GetFormats(), offered) << c.given.size();
        // Setting the formats chooses nothing; -1 stands until the dialog has been shown.
        EXPECT_EQ(dialog.GetChosenIndex(), -1);
    }
}

// Covers which rows are visible, what their labels say and which index comes back. The index is
// that of the ticked row, and it is updated even when Show returns false.
TEST_F(LibraryDialogs, FormatChoiceShowsTheEntriesAndReturnsTheTickedOne)
{
    struct Case
    {
        const char* what;
        std::vector<const char16_t*> entries;
        std::function<int(SQueryLibraryFormatDlg&)> act;
        bool result;
        long chosen;
        // The number of rows expected to be visible, which is not always the number of entries:
        // six entries give 4, and none gives 1.
        int visible;
        const char* firstLabel;
    };
    // Presses the button without touching a box, so these cases show what is chosen by default:
    // the first row, index 0. With an empty list Show still returns true and 0, although there is
    // no entry 0, so a caller has to look at its list first.
    const auto add = [](SQueryLibraryFormatDlg& q) { return Click(q, q.GetAddButton()); };
    const Case cases[] = {
        {"second of two", {u"Alpha", u"Beta"},
         [](SQueryLibraryFormatDlg& q) {
             Tick(q.GetCheckbox(1), true);
             return Click(q, q.GetAddButton());
         },
         true, 1, 2, "Install: Alpha"},
        {"first by default", {u"Alpha", u"Beta", u"Gamma"}, add, true, 0, 3, "Install: Alpha"},
        {"no entries", {}, add, true, 0, 1, "Main text here"},
        {"six entries show four", {u"A", u"B", u"C", u"D", u"E", u"F"},
         [](SQueryLibraryFormatDlg& q) {
             // Index 3 is the last row there is. The fifth and sixth entries get no row, so they
             // cannot be chosen.
             Tick(q.GetCheckbox(3), true);
             return Click(q, q.GetAddButton());
         },
         true, 3, 4, "Install: A"},
        {"cancel keeps the choice", {u"Alpha", u"Beta"},
         [](SQueryLibraryFormatDlg& q) {
             // The tick comes back as index 1 although the dialog is cancelled, so a caller must
             // check the result of Show before it uses the index.
             Tick(q.GetCheckbox(1), true);
             return Click(q, q.GetCancelButton());
         },
         false, 1, 2, "Install: Alpha"},
        {"window closed", {u"Alpha"}, [](SQueryLibraryFormatDlg& q) { return Close(q); }, false, 0, 1,
         "Install: Alpha"},
    };
    for (const Case& c : cases)
    {
        // Both are added up inside the handler, so they have to start from 0 again for each case.
        int visible = 0, ticked = 0;
        juce::String firstLabel, lastLabel;
        Answer<SQueryLibraryFormatDlg>([&](SQueryLibraryFormatDlg& q) {
            for (int i = 0; i < SQueryLibraryFormatDlg::kMaxEntries; ++i)
            {
                // A box and its label must be shown or hidden together.
                EXPECT_EQ(q.GetCheckbox(i).isVisible(), q.GetEntryLabel(i).isVisible());
                // The bool counts as 0 or 1. isVisible reports the component's own flag, so the
                // count also works when the content is in no window.
                visible += q.GetCheckbox(i).isVisible();
            }
            firstLabel = q.GetEntryLabel(0).getText();
            // Needs at least one visible row, or the index would be -1; the dialog keeps one even
            // without entries.
            lastLabel = q.GetEntryLabel(visible - 1).getText();
            // The action runs before the ticks are counted, so that the count includes what it
            // changed; its result is kept and returned afterwards.
            const int result = c.act(q);
            // Goes over all the boxes, hidden ones too, so a tick left in a row that is not shown
            // would be found.
            for (int i = 0; i < SQueryLibraryFormatDlg::kMaxEntries; ++i)
                ticked += q.GetCheckbox(i).getToggleState();
            return result;
        });
        std::vector<SString> entries;
        for (const char16_t* e : c.entries)
            entries.emplace_back(e);
        SLibraryFormatDlg dialog(nullptr);
        // The label joins the prefix and the entry with a colon and a space: Install and Alpha
        // give "Install: Alpha".
        dialog.SetLabelPrefix(Text("Install"));
        dialog.SetFormats(entries);
        EXPECT_EQ(dialog.Show(nullptr, nullptr), c.result) << c.what;
        EXPECT_EQ(dialog.GetChosenIndex(), c.chosen) << c.what;
        EXPECT_EQ(visible, c.visible) << c.what;
        EXPECT_EQ(ticked, 1) << c.what; // the boxes are one radio group
        EXPECT_EQ(firstLabel, c.firstLabel) << c.what;
        // Only this case has more entries than rows. With 4 visible the last label is that of
        // index 3, the entry D.
        if (c.entries.size() == 6)
        {
            EXPECT_EQ(lastLabel, "Install: D");
        }
    }
}

// Show returns false however the dialog ends, since there is nothing to accept. IsCancelled makes
// the difference: true after the button, false after the window was closed.
TEST_F(LibraryDialogs, SupportFolderRequestIsOnlyDismissed)
{
    const SFileSpec folder = SFileSpec::FromNativePath("/media/user/Music Disk/Sound Files", true);
    struct Case
    {
        const char* what;
        std::function<int(SQueryRequestSupportFolderDlg&)> act;
        bool cancelled;
    };
    const Case cases[] = {
        {"button", [](SQueryRequestSupportFolderDlg& q) { return Click(q, q.GetCancelButton()); }, true},
        {"window closed", [](SQueryRequestSupportFolderDlg& q) { return Close(q); }, false},
    };
    for (const Case& c : cases)
    {
        juce::String label;
        Answer<SQueryRequestSupportFolderDlg>([&](SQueryRequestSupportFolderDlg& q) {
            label = q.GetLabel().getText();
            return c.act(q);
        });
        SRequestSupportFolderDlg dialog(nullptr);
        dialog.SetFolder(folder);
        EXPECT_FALSE(dialog.Show(nullptr, nullptr)) << c.what;
        EXPECT_EQ(dialog.IsCancelled(), c.cancelled) << c.what;
        EXPECT_TRUE(label.contains("/media/user/Music Disk/Sound Files")) << label;
    }

    // Without a valid folder the request names none, and shows no placeholder either.
    juce::String label;
    // Installed anew for the last dialog: the handler from the loop refers to locals that are gone
    // by now.
    Answer<SQueryRequestSupportFolderDlg>([&](SQueryRequestSupportFolderDlg& q) {
        label = q.GetLabel().getText();
        return 0;
    });
    SRequestSupportFolderDlg dialog(nullptr);
    EXPECT_FALSE(dialog.Show(nullptr, nullptr));
    EXPECT_FALSE(label.contains("%s")) << label;
    // An answer of 0 does not count as pressing the button.
    EXPECT_FALSE(dialog.IsCancelled());
}

// The question about the files is put only when there are local cues, but its box is ticked from
// the start in either case, so GetDeleteLocalFiles gives true unless the user takes the tick away.
TEST_F(LibraryDialogs, RemoveLibraryAsksAboutFilesOnlyWithLocalCues)
{
    struct Case
    {
        const char* what;
        bool hasLocalCues;
        std::function<int(SQueryRemoveLibrary&)> act;
        bool result, deleteFiles;
    };
    const auto remove = [](SQueryRemoveLibrary& q) { return Click(q, q.GetRemoveButton()); };
    const Case cases[] = {
        {"remove with files", true, remove, true, true},
        {"remove, files kept", true,
         [](SQueryRemoveLibrary& q) {
             // The box opens ticked, so keeping the files is the choice that takes an action.
             Tick(q.GetCheckbox(), false);
             return Click(q, q.GetRemoveButton());
         },
         true, false},
        {"cancel", true, [](SQueryRemoveLibrary& q) { return Click(q, q.GetCancelButton()); }, false, true},
        {"window closed", true, [](SQueryRemoveLibrary& q) { return Close(q); }, false, true},
        // The hidden box stays ticked: the answer asks for the cue files to go (there are none).
        {"no local cues", false, remove, true, true},
    };
    for (const Case& c : cases)
    {
        // The two flags for what is shown start as the opposite of the expected value, and the
        // tick as false where true is expected, so the checks fail if the handler never ran.
        bool boxShown = !c.hasLocalCues, secondaryShown = !c.hasLocalCues, tickedAtOpen = false;
        juce::String main, secondary;
        Answer<SQueryRemoveLibrary>([&](SQueryRemoveLibrary& q) {
            boxShown = q.GetCheckbox().isVisible();
            secondaryShown = q.GetSecondaryLabel().isVisible();
            tickedAtOpen = q.GetCheckbox().getToggleState();
            main = q.GetMainLabel().getText();
            secondary = q.GetSecondaryLabel().getText();
            return c.act(q);
        });
        SLibraryRemoveDlg dialog(nullptr);
        // Read before SetHasLocalCues, which would hide the default.
        EXPECT_TRUE(dialog.GetHasLocalCues()); // offered unless told otherwise
        dialog.SetLibraryName(Text("Alpha Strings"));
        dialog.SetHasLocalCues(c.hasLocalCues);
        EXPECT_EQ(dialog.Show(nullptr, nullptr), c.result) << c.what;
        // After cancel or a closed window this is still true while Show gave false. A caller must
        // delete nothing before it has checked the result of Show.
        EXPECT_EQ(dialog.GetDeleteLocalFiles(), c.deleteFiles) << c.what;
        EXPECT_EQ(boxShown, c.hasLocalCues) << c.what;
        EXPECT_EQ(secondaryShown, c.hasLocalCues) << c.what;
        EXPECT_TRUE(tickedAtOpen) << c.what;
        EXPECT_EQ(main, Key("SLibraryRemoveDlg.cpp", "TEXT_REMOVE_LIBRARY_REQUEST").replace("%s", "Alpha Strings"));
        // The second label is filled in with the name even when it is hidden, so this holds for
        // the case without local cues too.
        EXPECT_EQ(secondary, Key("SLibraryRemoveDlg.cpp", "TEXT_REMOVE_CUE_FILES_REQUEST").replace("%s", "Alpha Strings"));
    }
}

// The content is built by itself, with no dialog to fill it in, so these are the texts and the
// size its constructor gives it. A dialog replaces the two label texts when it is shown.
TEST_F(LibraryDialogs, PlaceholdersBeforeANameIsSet)
{
    SQueryRemoveLibrary remove;
    EXPECT_EQ(remove.GetMainLabel().getText(), "Main text here");
    EXPECT_EQ(remove.GetSecondaryLabel().getText(), "Secondary text here");
    EXPECT_EQ(remove.GetCheckbox().getName(), "Also Remove");
    EXPECT_EQ(remove.getWidth(), 500);
    EXPECT_EQ(remove.getHeight(), 172);
}

// Looks at the real window around the content, so it needs a display. Each dialog is examined from
// inside its handler, while its window exists, and the findings are compared after the last one
// has ended.
TEST_F(LibraryDialogs, WindowsOfTheDialogs)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    struct Seen
    {
        juce::String title;
        // Each of these starts as the opposite of what is expected at the end, so a window that
        // was never looked at fails the checks.
        bool nativeTitleBar = false, resizable = true, modalAfterEscape = false, contentNotOwned = false;
        juce::Colour background;
    };
    const auto look = [](juce::Component& content, Seen& seen) {
        auto* window = content.findParentComponentOfClass<juce::DialogWindow>();
        EXPECT_NE(window, nullptr);
        // EXPECT_NE notes the failure and carries on, so the pointer must not be used after it
        // without this return.
        if (window == nullptr)
            return;
        seen.title = window->getName();
        seen.nativeTitleBar = window->isUsingNativeTitleBar();
        seen.resizable = window->isResizable();
        seen.background = window->getBackgroundColour();
        // The window must hold this very component, not another one wrapped around it.
        seen.contentNotOwned = window->getContentComponent() == &content;
        // Escape is sent straight to the window, and only then is it asked whether it is still
        // modal: the key must not dismiss the dialog.
        static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        seen.modalAfterEscape = window->isCurrentlyModal();
    };

    Seen licence, media, remove;
    Answer<SQueryLicenseAgreementDlg>([&](SQueryLicenseAgreementDlg& q) {
        look(q, licence);
        // triggerClick posts the click as a message, so it arrives after this handler has
        // returned. The -1 is no answer of its own; the true expected from Show has to come from
        // the button.
        q.GetAcceptButton().triggerClick(); // through the toolkit's own click path
        return -1;
    });
    SLicenseAgreementDlg licenceDialog(nullptr);
    EXPECT_TRUE(licenceDialog.Show(nullptr, nullptr));
    EXPECT_EQ(licence.title, Key("SLicenseAgreementDlg.cpp", "TITLE_TEXT"));

    Answer<SQueryRequestMediaDlg>([&](SQueryRequestMediaDlg& q) {
        look(q, media);
        return 0;
    });
    SRequestMediaDlg mediaDialog(nullptr);
    EXPECT_FALSE(mediaDialog.Show(nullptr, nullptr));
    // This dialog's window has no title, unlike the other two.
    EXPECT_EQ(media.title, "");

    Answer<SQueryRemoveLibrary>([&](SQueryRemoveLibrary& q) {
        look(q, remove);
        q.GetRemoveButton().triggerClick();
        return -1;
    });
    SLibraryRemoveDlg removeDialog(nullptr);
    EXPECT_TRUE(removeDialog.Show(nullptr, nullptr));
    // This title is compared as a fixed text, not through a key as the licence's is.
    EXPECT_EQ(remove.title, "Remove Album");

    // The same rules hold for all three windows: native title bar, fixed size, common background
    // and no way out by Escape.
    for (const Seen* seen : {&licence, &media, &remove})
    {
        EXPECT_TRUE(seen->nativeTitleBar);
        EXPECT_FALSE(seen->resizable);
        EXPECT_EQ(seen->background, kBackgroundColor);
        EXPECT_TRUE(seen->modalAfterEscape);
        EXPECT_TRUE(seen->contentNotOwned);
    }
}

// The counterpart of the window test, run only where there is no display. No handler is installed
// here, so Show has nobody to ask and must return false at once instead of waiting: nothing is
// removed and no licence accepted without an answer.
TEST_F(LibraryDialogs, WithoutADisplayOrAnswererShowAnswersAtOnce)
{
    if (HasDisplay())
        GTEST_SKIP() << "a display: the dialog would wait for the user";
    SLibraryRemoveDlg dialog(nullptr);
    dialog.SetLibraryName(Text("Alpha Strings"));
    EXPECT_FALSE(dialog.Show(nullptr, nullptr));
    SLicenseAgreementDlg licence(nullptr);
    EXPECT_FALSE(licence.Show(nullptr, nullptr));
}

} // namespace

} // namespace library_dialogs_test
