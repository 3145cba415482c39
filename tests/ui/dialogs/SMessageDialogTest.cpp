/*
 * Drives SMessageDialog through its public calls and checks what a box shows, what the call
 * returns and which tell-once flags are stored. An answerer set beforehand stands in for the user:
 * it gets the box, notes its content, may tick the check box and returns the answer that the
 * blocking call turns into its result. The flags live in SUserPrefs, apart from the dialog, so
 * tests imitate a restart by deleting both objects. Other tests cover calls that must open no box,
 * in silent mode or from another thread, and a box opened while another is up.
 */
#include "ui/UiFixture.h"

#include <thread>
#include <vector>

#include "support/ExternalTool.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
/** What one box showed when the answerer saw it. */
struct Seen
{
    // Held as copies, so they stay as they were when the box closes or is used again for the next
    // message.
    juce::String text, ok, cancel, title;
    bool cancelShown = false, checkboxShown = false;
    int height = 0;
};

// The values are matched to the fields of Seen by position alone: four texts, two flags, the
// height. Swapping two texts here, or reordering the fields, would still compile and mix them up.
Seen Look(const SMessageDialog& box)
{
    return {box.GetMessageText(), box.GetOkText(),        box.GetCancelText(),   box.GetTitle(),
            box.IsCancelShown(),  box.IsCheckboxShown(), box.getHeight()};
}

using SMessageDialogTest = UiTest;

TEST_F(SMessageDialogTest, MessagesByKeyAreFormattedShownAndAnswered)
{
    SKIP_WITHOUT_DISPLAY();
    SMessageDialog* box = SMessageDialog::Get();
    struct Case
    {
        const char* key;
        SMessageDialogBase::EErrType type;
        const char16_t *a, *b, *c;
        int answer;
        // Written as UTF-8 bytes and decoded with fromUTF8 for the comparison.
        const char* text;
        bool cancel, result;
    };
    // For PROMPT_REPLACE_FILE, a and b fill the file and folder places. The literal is split
    // before "a" and "b" because a hex escape takes in every hex digit that follows, so \x9c and
    // "a" would become one escape. An unknown key is shown as its own text, and an answer of 0
    // gives false even where only OK is offered.
    const Case cases[] = {
        {"PROMPT_REPLACE_FILE", SMessageDialogBase::kErrTypeOkCancel, u"Mix.wav", u"/tmp", u"", 1,
         "\xe2\x80\x9cMix.wav\xe2\x80\x9d already exists in \xe2\x80\x9c/tmp\xe2\x80\x9d. Do you want to replace it?",
         true, true},
        {"PROMPT_REPLACE_FILE", SMessageDialogBase::kErrTypeOkCancel, u"a", u"b", u"", 0,
         "\xe2\x80\x9c" "a\xe2\x80\x9d already exists in \xe2\x80\x9c" "b\xe2\x80\x9d. Do you want to replace it?",
         true, false},
        // c is outside text appended as it stands: a placeholder in it is shown, never filled,
        // and a "%" in a file name reaches the box unchanged, in c as in a.
        {"ERR_FILE_NOT_FOUND", SMessageDialogBase::kErrTypeOk, u"x", u"", u" (%s)", 1,
         "The file could not be found. (%s)", false, true},
        {"ERR_FILE_NOT_FOUND", SMessageDialogBase::kErrTypeOk, u"", u"", u" 100% Mix %d.wav", 1,
         "The file could not be found. 100% Mix %d.wav", false, true},
        {"PROMPT_REPLACE_FILE", SMessageDialogBase::kErrTypeOkCancel, u"50% %s.wav", u"/tmp/%n", u"", 1,
         "\xe2\x80\x9c" "50% %s.wav\xe2\x80\x9d already exists in \xe2\x80\x9c/tmp/%n\xe2\x80\x9d. Do you want to "
         "replace it?",
         true, true},
        {"NO_SUCH_KEY", SMessageDialogBase::kErrTypeOk, u"", u"", u"", 0, "NO_SUCH_KEY", false, false},
    };
    for (const Case& c : cases)
    {
        Seen seen;
        SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
            // Read while the box is open; the checks follow after ShowMessage has returned.
            seen = Look(open);
            return c.answer;
        });
        EXPECT_EQ(box->ShowMessage(c.key, c.type, SString(c.a), SString(c.b), SString(c.c)), c.result) << c.key;
        EXPECT_EQ(seen.text, juce::String::fromUTF8(c.text));
        EXPECT_EQ(seen.cancelShown, c.cancel) << c.key;
        EXPECT_FALSE(seen.checkboxShown);
        EXPECT_EQ(seen.ok, "OK");
        EXPECT_EQ(seen.title, "Message");
        if (c.cancel)
        {
            EXPECT_EQ(seen.cancel, "Cancel");
        }
    }

    Seen alert;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        alert = Look(open);
        return 1;
    });
    EXPECT_TRUE(box->ShowSimpleAlert(nullptr, 0, SString(u"Copying error:"), SString(u"-43 file \"/a.wav\"."), true));
    // The two texts are joined with an empty line between them.
    EXPECT_EQ(alert.text, "Copying error:\n\n-43 file \"/a.wav\".");
    EXPECT_TRUE(alert.cancelShown);
}

TEST_F(SMessageDialogTest, ErrorsShowTheKeyOfTheirCodeAndACancelShowsNothing)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<Seen> seen;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        seen.push_back(Look(open));
        // Every box here is answered with 0. ShowError returns true all the same, so its result
        // does not tell which button was pressed.
        return 0;
    });
    SMessageDialog* box = SMessageDialog::Get();
    EXPECT_TRUE(box->ShowError(-128, SString(u"CpCP")));
    EXPECT_TRUE(box->ShowError("SM_DEBUG", -128, SString(u"CpCP")));
    EXPECT_TRUE(seen.empty()) << "a user's cancel is not reported";

    EXPECT_TRUE(box->ShowError(-43, SString(u"CpCP")));
    EXPECT_TRUE(box->ShowError("SM_DEBUG", -34, SString(u"StSt")));
    EXPECT_FALSE(box->ShowMessageDebug(SString(u"SOME_KEY"), SMessageDialogBase::kErrTypeOkCancel, SString(u"a"),
                                       SString(u"b")))
        << "the answer of its box";
    // Three calls showed a box; the two with -128 added nothing. The list must have this length
    // before it is indexed below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "The file could not be found.\n\n(Error -43 CpCP)");
    EXPECT_FALSE(seen[0].cancelShown);
    // The text for code -34 is wrapped in the debug form, with the caller's tag in brackets at the
    // end.
    EXPECT_EQ(seen[1].text, "Debug: The disk is full. (StSt)");
    EXPECT_EQ(seen[2].text, "Debug: SOME_KEY (r1=a, r2=b)");
    EXPECT_TRUE(seen[2].cancelShown);

    // The error tag of the string database keeps its placeholder; an error's own text with
    // "%" in it fills it as it stands.
    seen.clear();
    EXPECT_TRUE(box->ShowError(-43, SString(u"100%s %d")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "The file could not be found.\n\n(Error -43 100%s %d)");
}

TEST_F(SMessageDialogTest, TellOnceMessagesStayAwayOnceTheUserTickedTheBox)
{
    SKIP_WITHOUT_DISPLAY();
    int shown = 0;
    bool tick = true;
    Seen seen;
    juce::String checkboxText;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        ++shown;
        seen = Look(open);
        checkboxText = open.GetCheckboxText();
        open.SetDontShowTicked(tick);
        return 1;
    });
    const auto once = [](SMessageDialogBase::EErrorBitFlag flag) {
        return SMessageDialog::Get()->ShowMessageOnce("ERR_DISK_FULL", flag);
    };
    // Deleting both objects makes the next Get build new ones, so a flag that is still set
    // afterwards must have come from storage, not from memory.
    const auto restart = [] {
        SUserPrefs::Delete();
        SMessageDialog::Destroy();
    };

    // Not ticked: it shows again.
    tick = false;
    EXPECT_TRUE(once(SMessageDialogBase::kTellScreenResolution));
    EXPECT_TRUE(seen.checkboxShown);
    EXPECT_FALSE(seen.cancelShown);
    EXPECT_EQ(seen.text, "The disk is full.");
    EXPECT_EQ(checkboxText, "Don't show this message again");
    // The box was shown and accepted, but without the tick no flag is stored.
    EXPECT_EQ(SUserPrefs::Get()->GetTellUserOnceFlags(), 0);

    tick = true;
    EXPECT_TRUE(once(SMessageDialogBase::kTellScreenResolution));
    // Flag 1 is bit 0 of the word, hence 0x1.
    EXPECT_EQ(SUserPrefs::Get()->GetTellUserOnceFlags(), 0x1);
    // The flag is now set, so no box opens and the call returns false, although the answerer would
    // have returned 1.
    EXPECT_FALSE(once(SMessageDialogBase::kTellScreenResolution));
    EXPECT_TRUE(once(SMessageDialogBase::kTellPreviewNeedsInternet));
    // Two boxes for the screen resolution, one unticked and one ticked, and one for the preview;
    // the suppressed call did not count.
    EXPECT_EQ(shown, 3);

    // After a restart flag 1 stays set; the core start clears flag 8, which then shows again.
    restart();
    // Called after the restart, so that it works on the flags as they were stored, as at the start
    // of a run.
    SMessageDialogBase::ClearOncePerRunFlags();
    EXPECT_FALSE(once(SMessageDialogBase::kTellScreenResolution));
    EXPECT_TRUE(once(SMessageDialogBase::kTellPreviewNeedsInternet));
    EXPECT_EQ(shown, 4);

    // A value that is no plausible flag word counts as no flags; ticking then stores one bit.
    restart();
    SUserPrefs::Get()->SetTellUserOnceFlags(0x10001);
    // Bit 0 is set in 0x10001, yet the message shows, because the word as a whole is ignored. The
    // tick then stores 0x1 alone, without the old high bit.
    EXPECT_TRUE(once(SMessageDialogBase::kTellScreenResolution));
    EXPECT_EQ(SUserPrefs::Get()->GetTellUserOnceFlags(), 0x1);
}

/** The per-user preference "tell_user_once" as the preference file on disk holds it, read by xmllint. */
juce::String SMessageDialogStoredTellOnce()
{
    // The tool reads the file, not the object in memory, so pending changes have to be written
    // first.
    SUserPrefs::Get()->Flush();
    // In a property list a value is the element right after its key, so the path takes the first
    // sibling that follows the key.
    return RunTool({"xmllint", "--xpath", "string(/plist/dict/key[.='tell_user_once']/following-sibling::*[1])",
                    juce::String(SUserPrefs::DefaultFile().string())});
}

// Each ticked box keeps its own message away and no other, after a restart too; the file keeps
// flag n as bit n - 1 of one number, as the files of earlier runs hold it. The start of a run
// lets the once-per-run messages show again, and the preferences' own tick boxes set and clear
// their flags without touching the others.
TEST_F(SMessageDialogTest, ATickedBoxKeepsOnlyItsOwnMessageAwayAcrossARestart)
{
    SKIP_WITHOUT_DISPLAY();
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "no xmllint";
    using B = SMessageDialogBase;
    std::vector<juce::String> shown;
    // The answerer holds this by reference, so a later change applies to the boxes that follow
    // without setting a new answerer.
    bool tick = true;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        shown.push_back(open.GetMessageText());
        open.SetDontShowTicked(tick);
        return 1;
    });
    // Tells whether exactly one box opened in this call. The list is emptied first, so earlier
    // boxes do not count.
    const auto show = [&](const char* key, B::EErrorBitFlag flag) {
        shown.clear();
        SMessageDialog::Get()->ShowMessageOnce(key, flag);
        return shown.size() == 1;
    };
    const auto restart = [] {
        SUserPrefs::Delete();
        SMessageDialog::Destroy();
    };

    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellMixTrackReset));
    EXPECT_TRUE(show("ERR_FILE_NOT_FOUND", B::kTellOncePerRun9));
    // Flag 4 is bit 3, worth 8, and flag 9 is bit 8, worth 256; together 264.
    EXPECT_EQ(SMessageDialogStoredTellOnce(), "264") << "flags 4 and 9: 0x108";

    restart();
    // From here on the boxes that do open store nothing, so the stored number changes only through
    // the calls below that set or clear flags.
    tick = false;
    EXPECT_FALSE(show("ERR_DISK_FULL", B::kTellMixTrackReset));
    EXPECT_FALSE(show("ERR_FILE_NOT_FOUND", B::kTellOncePerRun9));
    // Neighbours of the set flags are tried because a bit position wrong by one would keep these
    // messages away instead.
    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellEnableInternet)) << "flag 3, beside 4";
    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellPreviewNeedsInternet)) << "flag 8, beside 9";
    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellVideoAudioLocation));

    // The start of a run: flag 9 lasts one run, flag 4 stays.
    restart();
    B::ClearOncePerRunFlags();
    // Clearing flag 9 takes 256 from 264 and leaves the 8 of flag 4.
    EXPECT_EQ(SMessageDialogStoredTellOnce(), "8");
    EXPECT_TRUE(show("ERR_FILE_NOT_FOUND", B::kTellOncePerRun9));
    EXPECT_FALSE(show("ERR_DISK_FULL", B::kTellMixTrackReset));

    // A flag set and cleared (as the preferences' tick boxes do it) leaves the others as they were.
    B::SetDontShow(B::kTellVideoAudioLocation, true);
    // Flag 12 is bit 11, worth 2048, added to the 8 that was there.
    EXPECT_EQ(SMessageDialogStoredTellOnce(), "2056") << "flags 4 and 12: 0x808";
    EXPECT_FALSE(show("ERR_DISK_FULL", B::kTellVideoAudioLocation));
    B::SetDontShow(B::kTellVideoAudioLocation, false);
    // The two calls are two ways to clear a flag: 2056 less 2048 leaves 8, and less 8 leaves 0.
    B::SetShow(B::kTellMixTrackReset);
    EXPECT_EQ(SMessageDialogStoredTellOnce(), "0");
    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellVideoAudioLocation));
    EXPECT_TRUE(show("ERR_DISK_FULL", B::kTellMixTrackReset));
}

TEST_F(SMessageDialogTest, AQuestionShowsItsButtonsAndTitleAndAnswersYesNoOrCancel)
{
    SKIP_WITHOUT_DISPLAY();
    SMessageDialog* box = SMessageDialog::Get();
    struct Case
    {
        const char* no;
        const char* cancel;
        int pressed; ///< what the answerer presses
        int answer;
    };
    // The last two cases pass an empty text for No, which removes that button. A pressed No then
    // comes back as Cancel, while Yes is unaffected.
    const Case cases[] = {
        {"No", "Cancel", SMessageDialog::kAnswerYes, SMessageDialog::kAnswerYes},
        {"No", "Cancel", SMessageDialog::kAnswerNo, SMessageDialog::kAnswerNo},
        {"No", "Cancel", SMessageDialog::kAnswerCancel, SMessageDialog::kAnswerCancel},
        // Without a No button a No cannot be the answer: it counts as Cancel.
        {"", "Cancel", SMessageDialog::kAnswerNo, SMessageDialog::kAnswerCancel},
        {"", "Cancel", SMessageDialog::kAnswerYes, SMessageDialog::kAnswerYes},
    };
    for (const Case& c : cases)
    {
        Seen seen;
        bool noShown = false;
        juce::String noText;
        SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
            seen = Look(open);
            noShown = open.IsNoShown();
            noText = open.GetNoText();
            return c.pressed;
        });
        EXPECT_EQ(box->Ask("Product", "Save changes to Score?", "Yes", c.no, c.cancel), c.answer)
            << c.no << " " << c.pressed;
        EXPECT_EQ(seen.title, "Product");
        EXPECT_EQ(seen.text, "Save changes to Score?");
        EXPECT_EQ(seen.ok, "Yes");
        EXPECT_TRUE(seen.cancelShown);
        // Wrapped in std::string so that the characters are compared, not the two pointers.
        EXPECT_EQ(noShown, std::string(c.no) == "No");
        if (noShown)
        {
            EXPECT_EQ(noText, "No");
        }
    }
    // The next plain box has neither the question's title nor its No.
    Seen plain;
    // Starts as true, so the false expected below can only come from the answerer having looked at
    // the box.
    bool noShown = true;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        plain = Look(open);
        noShown = open.IsNoShown();
        return 1;
    });
    EXPECT_TRUE(box->ShowMessage("ERR_DISK_FULL", SMessageDialogBase::kErrTypeOk));
    EXPECT_EQ(plain.title, "Message");
    EXPECT_FALSE(noShown);

    // Silenced, a question answers Cancel, so nothing is discarded unasked.
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SMessageDialog::SetRunMode(silent);
    EXPECT_EQ(box->Ask("Product", "Save changes?", "Yes", "No", "Cancel"), SMessageDialog::kAnswerCancel);
    // The mode is set for the class, not for one box, so it has to be put back or later questions
    // would be answered silently too.
    SMessageDialog::SetRunMode(SRunModeInfo());
}

TEST_F(SMessageDialogTest, ASilentRunModeAnswersEveryBoxAtOnce)
{
    int asked = 0;
    // Each of the three answerers counts its call and would accept. A false result below therefore
    // cannot come from an answerer, and one call anywhere would break the final count of 0.
    SMessageDialog::SetAnswerer([&](SMessageDialog&) { return ++asked, 1; });
    SFileChooser::SetAnswerer([&](const SFilePanelRequest&) {
        ++asked;
        return juce::Array<juce::File>{juce::File(m_Tree.Write("a.txt"))};
    });
    SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg&) { return ++asked, 1; });

    // Silence can come from the dialog class or from the application's own run mode, and both must
    // have the same effect on the message boxes, file choosers, prompt and progress box.
    for (const bool byApplication : {false, true})
    {
        SRunModeInfo silent;
        silent.m_bSilent = true;
        if (byApplication)
            SAppInfo::Get()->SetRunModeInfo(silent);
        else
            SMessageDialog::SetRunMode(silent);

        SMessageDialog* box = SMessageDialog::Get();
        EXPECT_FALSE(box->ShowMessage("ERR_DISK_FULL", SMessageDialogBase::kErrTypeOk));
        EXPECT_FALSE(box->ShowMessage("Quiet", "OK", "Cancel"));
        EXPECT_FALSE(box->ShowMessageOnce("ERR_DISK_FULL", SMessageDialogBase::kTellMixTrackReset));
        // ShowError returns true even when silenced, unlike the message calls around it.
        EXPECT_TRUE(box->ShowError(-43, SString(u"CpCP")));
        EXPECT_FALSE(box->ShowSimpleAlert(nullptr, 0, SString(u"Copying error:"), SString(), true));
        SFileChooser chooser;
        EXPECT_FALSE(chooser.ChooseTextFile(nullptr).IsValid());
        EXPECT_FALSE(chooser.DesignateWaveFile(nullptr, SString(u"Mix"), SString()).IsValid());
        SJuceAskStringDlg prompt;
        EXPECT_FALSE(prompt.Show(nullptr));
        SProgressBox progress(nullptr, true);
        progress.Begin();
        EXPECT_FALSE(progress.GetBox().IsOpen()) << "no window, so nothing waits for one";
        // The progress value is kept and can be read back although there is no window to show it.
        progress.SetCurrentValue(50);
        EXPECT_EQ(progress.GetCurrentValue(), 50);
        progress.Finish();
        Reset();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(SUserPrefs::Get()->GetTellUserOnceFlags(), 0) << "a box nobody saw stores no flag";
}

TEST_F(SMessageDialogTest, ABoxAskedForOffTheMainThreadIsNotMadeThere)
{
    int asked = 0;
    SMessageDialog::SetAnswerer([&](SMessageDialog&) { return ++asked, 1; });
    SMessageDialog* offThread = nullptr;
    // These start as true so that a false afterwards proves the calls really returned it.
    bool shown = true, alerted = true, once = true;
    std::thread worker([&] {
        // The object is fetched on the worker thread itself, since what Get returns there is
        // compared with the main thread's box below.
        offThread = SMessageDialog::Get();
        shown = offThread->ShowMessage("ERR_DISK_FULL", SMessageDialogBase::kErrTypeOk);
        alerted = offThread->ShowSimpleAlert(nullptr, 0, SString(u"Copying error:"), SString(), true);
        once = offThread->ShowMessageOnce("ERR_DISK_FULL", SMessageDialogBase::kTellMixTrackReset);
        offThread->ShowError(-43, SString(u"CpCP"));
        offThread->ShowError("ERR_DISK_FULL", -43, SString(u"CpCP"));
    });
    // The join has to come before the checks: it ensures the worker has finished writing the
    // captured variables.
    worker.join();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(alerted);
    EXPECT_FALSE(once);
    EXPECT_EQ(asked, 0) << "nothing is shown for another thread";
    EXPECT_EQ(SUserPrefs::Get()->GetTellUserOnceFlags(), 0);
    ASSERT_NE(offThread, nullptr);
    EXPECT_NE(SMessageDialog::Get(), offThread) << "the box is made by the main thread, not by the other one";
    EXPECT_FALSE(offThread->MayAskFromHere());
    EXPECT_TRUE(SMessageDialog::Get()->MayAskFromHere());
}

TEST_F(SMessageDialogTest, ATestAnswererAnswersAlsoWithoutADisplay)
{
    // With a display the box opens in its window; without one the answerer gets it laid out.
    std::vector<juce::String> texts;
    // There is no skip for a missing display in this test, so the answerer must be reached on
    // either kind of machine.
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        texts.push_back(open.GetMessageText());
        open.SetDontShowTicked(true);
        return 1;
    });
    EXPECT_TRUE(SMessageDialog::Get()->ShowMessage("ERR_DISK_FULL", SMessageDialogBase::kErrTypeOk));
    EXPECT_TRUE(SMessageDialog::Get()->ShowMessageOnce("ERR_DISK_FULL", SMessageDialogBase::kTellMixTrackReset));
    EXPECT_TRUE(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellMixTrackReset)) << "the ticked box counts";
    EXPECT_EQ(texts, (std::vector<juce::String>{"The disk is full.", "The disk is full."}));
}

TEST_F(SMessageDialogTest, ABoxAskedForWhileOneIsOpenRunsOnABoxOfItsOwn)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<juce::String> texts;
    std::vector<const SMessageDialog*> boxes;
    bool innerResult = false;
    // The inner call comes back into this same answerer. Its text is not "outer", so it passes the
    // branch and returns 1, which ends the nesting.
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        texts.push_back(open.GetMessageText());
        boxes.push_back(&open);
        if (open.GetMessageText() == "outer")
        {
            // A timer inside the modal loop asks for a box of its own.
            innerResult = SMessageDialog::Get()->ShowMessage("inner", "OK", "");
            // Read again after the inner box has closed, to show that the outer box still has its
            // own text.
            texts.push_back(open.GetMessageText());
            return 0;
        }
        return 1;
    });
    EXPECT_FALSE(SMessageDialog::Get()->ShowMessage("outer", "OK", "Cancel"));
    EXPECT_TRUE(innerResult);
    // The outer text appears twice around the inner one. An assertion that ends the test is used
    // because the list of boxes is indexed next.
    ASSERT_EQ(texts, (std::vector<juce::String>{"outer", "inner", "outer"}));
    EXPECT_EQ(boxes[0], SMessageDialog::Get());
    // The addresses are only compared, never followed, so it does not matter whether the inner box
    // still exists.
    EXPECT_NE(boxes[1], boxes[0]);
}

TEST_F(SMessageDialogTest, ALongMessageMakesTheBoxTaller)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<int> heights;
    SMessageDialog::SetAnswerer([&](SMessageDialog& open) {
        heights.push_back(open.getHeight());
        return 1;
    });
    SMessageDialog::Get()->ShowMessage("Short.", "OK", "");
    // 29 characters repeated 40 times make 1160, far more than fits in the height of the short
    // box.
    SMessageDialog::Get()->ShowMessage(juce::String::repeatedString("A long message that goes on. ", 40), "OK", "");
    SMessageDialog::Get()->ShowMessage("Short again.", "OK", "");
    ASSERT_EQ(heights.size(), 3u);
    // The window may give its content a border more than the box's own 145 pixels.
    EXPECT_GE(heights[0], 145);
    EXPECT_GT(heights[1], heights[0] + 100);
    // The height is worked out anew for each message: after the long text the box goes back to its
    // first height.
    EXPECT_EQ(heights[2], heights[0]);
}
} // namespace
