// The tempo-version dialog: the model's limits, and the new-tempo dialog answered in its real
// window: typing a tempo or a ratio and pressing Return or leaving the field, the ratio field's
// undo of text that is no number, Escape, the pitch, and its picture.
#include "ui/UiFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "curator/dialogs/SSoundStretchDlg.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
/** Delivers what the fields posted to themselves (text changes, Return, focus loss), in order. */
void DrainNewTempo()
{
    bool reached = false;
    juce::MessageManager::callAsync([&reached] { reached = true; });
    while (!reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

/** Types the text over the field's content, as the keyboard does (through its input limits). */
void TypeInto(juce::TextEditor& field, const juce::String& text)
{
    field.selectAll();
    field.insertTextAtCaret(text);
    DrainNewTempo();
}

class NewTempoDialogTest : public UiTest
{
protected:
    ~NewTempoDialogTest() override { SCrossPlatformDlg::SetAnswerer(nullptr); }

    /** Answers the next dialog with the steps; they see the content and may end it. */
    void AnswerWith(std::function<int(SNewTempoComponent&)> steps)
    {
        SCrossPlatformDlg::SetAnswerer([steps](juce::Component& content) {
            auto* dialog = dynamic_cast<SNewTempoComponent*>(&content);
            return dialog != nullptr ? steps(*dialog) : 0;
        });
    }

    static void Model(SSoundStretchDlg& dlg, float tempo)
    {
        dlg.SetTitle(SString(u"Night Drive"));
        dlg.SetTempoOriginal(tempo);
        dlg.SetLengthOriginal(STime(60.0));
    }
};

TEST_F(NewTempoDialogTest, TheModelKeepsTheRatioWithinItsLimitsCutToThreeDecimals)
{
    struct Row
    {
        const char* name;
        float original;
        bool byTempo;
        float value;
        bool within;
        float ratio;
        float stretched;
    };
    const Row rows[] = {
        {"150 BPM over 100", 100.0f, true, 150.0f, false, 1.2f, 120.0f},
        {"70 BPM over 100", 100.0f, true, 70.0f, false, 0.8f, 80.0f},
        {"105 BPM over 100", 100.0f, true, 105.0f, true, 1.05f, 105.0f},
        {"0.9999 is cut", 100.0f, false, 0.9999f, true, 0.999f, 100.0f},
        {"1.05 over 97", 97.0f, false, 1.05f, true, 1.05f, 102.0f},
        {"exactly 0.8", 120.0f, false, 0.8f, true, 0.8f, 96.0f},
        {"exactly 1.2", 120.0f, false, 1.2f, true, 1.2f, 144.0f},
        {"a negative ratio", 100.0f, false, -1.0f, false, 0.8f, 80.0f},
        {"no original tempo", 0.0f, true, 120.0f, false, 0.8f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SSoundStretchDlg dlg(nullptr);
        dlg.SetTempoOriginal(row.original);
        const bool within = row.byTempo ? dlg.SetTempoStretch(row.value) : dlg.SetRatioStretch(row.value);
        EXPECT_EQ(within, row.within);
        EXPECT_FLOAT_EQ(dlg.GetRatioStretch(), row.ratio);
        EXPECT_FLOAT_EQ(dlg.GetTempoStretch(), row.stretched);
    }
}

TEST_F(NewTempoDialogTest, TypingATempoOrARatioRewritesTheOtherField)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    enum How
    {
        kReturn,
        kLeave
    };
    struct Row
    {
        const char* name;
        bool bpmField;
        const char* typed;
        How how;
        const char* bpm;
        const char* ratioText;
        float ratio;
    };
    const Row rows[] = {
        {"130 BPM and Return", true, "130", kReturn, "120", "1.200", 1.2f},
        {"ratio 0.5 and leaving", false, "0.5", kLeave, "80", "0.800", 0.8f},
        // A ratio within the limits stays as typed; the model keeps it cut to three decimals.
        {"ratio 1.05", false, "1.05", kReturn, "105", "1.05", 1.05f},
        {"ratio 1.0005 is cut", false, "1.0005", kReturn, "100", "1.0005", 1.0f},
        {"a negative ratio", false, "-1", kReturn, "80", "0.800", 0.8f},
        {"95 BPM and leaving", true, "95", kLeave, "95", "0.950", 0.95f},
        {"a fourth digit is not taken", true, "1150", kReturn, "115", "1.150", 1.15f},
        {"a letter is not taken", true, "9x9", kReturn, "99", "0.990", 0.99f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::String bpm, ratio;
        AnswerWith([&](SNewTempoComponent& dlg) {
            juce::TextEditor& field = row.bpmField ? dlg.GetBPMField() : dlg.GetRatioField();
            TypeInto(field, row.typed);
            if (row.how == kReturn)
                field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            else // leaving the field, as the toolkit tells its listener (called directly,
                 // so that the test does not wait on the X server to move the focus)
                dlg.textEditorFocusLost(field);
            DrainNewTempo();
            bpm = dlg.GetBPMField().getText();
            ratio = dlg.GetRatioField().getText();
            dlg.GetSaveButton().triggerClick();
            return -1;
        });
        SSoundStretchDlg dlg(nullptr);
        Model(dlg, 100.0f);
        EXPECT_TRUE(dlg.Show()) << "saved";
        EXPECT_EQ(bpm.toStdString(), row.bpm);
        EXPECT_EQ(ratio.toStdString(), row.ratioText);
        EXPECT_FLOAT_EQ(dlg.GetRatioStretch(), row.ratio);
        EXPECT_FLOAT_EQ(dlg.GetStretchSettings().GetTempoRatio(), row.ratio);
    }
}

TEST_F(NewTempoDialogTest, TheRatioFieldUndoesTextThatIsNoNumberAtOnce)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    struct Row
    {
        const char* typed;   ///< typed at the end of the field's text, one character at a time
        const char* shown;
    };
    const Row rows[] = {
        {"1.0.5", "1.05"},   // a second decimal point is undone
        {"1-2", "12"},       // a minus after the first character too
        {"-0.9", "-0.9"},    // a minus first stays
        {".95", ".95"},
        {"0.9999", "0.9999"},
        {"1.23456", "1.2345"}, // at most six characters
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.typed);
        juce::String shown;
        AnswerWith([&](SNewTempoComponent& dlg) {
            // The field never takes the keyboard focus here: every test window shares one
            // display, and a focus taken away mid-typing would apply the ratio's limits early.
            juce::TextEditor& field = dlg.GetRatioField();
            field.selectAll();
            field.insertTextAtCaret(juce::String());
            DrainNewTempo();
            for (const char* c = row.typed; *c != 0; ++c)
            {
                field.moveCaretToEnd();
                field.insertTextAtCaret(juce::String::charToString(static_cast<juce::juce_wchar>(*c)));
                DrainNewTempo();
            }
            shown = field.getText();
            return 0;
        });
        SSoundStretchDlg dlg(nullptr);
        Model(dlg, 100.0f);
        EXPECT_FALSE(dlg.Show());
        EXPECT_EQ(shown.toStdString(), row.shown);
    }
}

TEST_F(NewTempoDialogTest, EscapeCancelsAndThePitchAlwaysOpensAtZero)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    SSoundStretchDlg dlg(nullptr);
    Model(dlg, 100.0f);
    dlg.SetPitch(3);
    juce::String title;
    int pitchShown = 0;
    long pitchAfterChoice = 0;
    bool openAfterEscape = true;
    AnswerWith([&](SNewTempoComponent& content) {
        if (auto* window = SModalBox::WindowOf(content))
            title = window->getName();
        pitchShown = content.GetPitchBox().getSelectedId();
        content.GetPitchBox().setSelectedId(SNewTempoComponent::kPitchIdOffset - 2, juce::sendNotificationSync);
        pitchAfterChoice = dlg.GetPitch();
        TypeInto(content.GetBPMField(), "110");
        content.GetBPMField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        DrainNewTempo();
        content.GetBPMField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        DrainNewTempo();
        openAfterEscape = SModalBox::WindowOf(content) != nullptr && SModalBox::WindowOf(content)->isCurrentlyModal();
        return -1;
    });
    EXPECT_FALSE(dlg.Show()) << "Escape is a cancel";
    EXPECT_FALSE(openAfterEscape);
    EXPECT_EQ(title.toStdString(), "New Tempo - Night Drive");
    EXPECT_EQ(pitchShown, SNewTempoComponent::kPitchIdOffset) << "0 semitones, whatever the model held";
    EXPECT_EQ(pitchAfterChoice, -2);
    // The model keeps what Return applied; the caller ignores it after a cancel.
    EXPECT_FLOAT_EQ(dlg.GetRatioStretch(), 1.1f);

    // Cancel answers false too.
    AnswerWith([](SNewTempoComponent& content) {
        content.GetCancelButton().triggerClick();
        return -1;
    });
    EXPECT_FALSE(dlg.Show());
}

TEST_F(NewTempoDialogTest, ThePicture)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    ProgramLook look;
    juce::Image picture;
    juce::Rectangle<int> bounds;
    AnswerWith([&](SNewTempoComponent& content) {
        bounds = content.getLocalBounds();
        TypeInto(content.GetBPMField(), "108");
        content.GetBPMField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        DrainNewTempo();
        picture = Snapshot(content);
        return 0;
    });
    SSoundStretchDlg dlg(nullptr);
    Model(dlg, 96.0f);
    EXPECT_FALSE(dlg.Show());
    EXPECT_EQ(bounds, juce::Rectangle<int>(0, 0, 375, 263));
    ASSERT_TRUE(picture.isValid());
    EXPECT_GT(Drawn(picture, {22, 110, 332, 52}), 200) << "the warning is drawn";
    EXPECT_GT(Drawn(picture, {22, 167, 332, 1}), 300) << "the separator";
    Save(picture, "new-tempo-dialog.png");
}
} // namespace
