/*
 * Runs SFileOpsUI::Copy on files in the fixture's temporary tree and checks what lands in the
 * destination, which error text remains, and what a press of Stop leaves behind. Copy blocks until
 * it is done, so the Stop test works through a timer that fires while the copy is running: it
 * finds the progress box on the desktop, reads it and holds its button down. That timer object
 * therefore has to exist before Copy is called.
 */
#include "ui/UiFixture.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ui/dialogs/SFileOpsUI.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
using SFileOpsUITest = UiTest;

// A directory iterator gives names in no fixed order, so they are sorted before tests compare
// whole lists. Dot files are listed too, so a hidden file missing from the result was really not
// copied.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

TEST_F(SFileOpsUITest, ACopyIntoAFolderLeavesWhatItHoldsAndCountsIt)
{
    m_Tree.Write("src/a.wav", "A");
    m_Tree.Write("src/b.wav", "B");
    m_Tree.Write("src/.hidden", "H");
    m_Tree.Write("src/Takes/t.wav", "T");
    m_Tree.Write("dest/b.wav", "kept");
    // src/gone.wav was never written and dest/b.wav already exists. Neither they nor the hidden
    // file make the copy fail: it returns 0 and leaves no error text.
    SFileOpsUI ops(std::vector<SFileSpec>{m_Tree.Spec("src/a.wav"), m_Tree.Spec("src/gone.wav"), m_Tree.Spec("src/b.wav"),
                                          m_Tree.Spec("src/.hidden"), m_Tree.Spec("src/Takes", true)});
    EXPECT_EQ(0, ops.Copy(m_Tree.Spec("dest", true), SString()));
    // The sort goes by character code, so the capital T of "Takes" comes before the small letters.
    EXPECT_EQ((Names{"Takes", "a.wav", "b.wav"}), Entries(m_Tree.Path("dest")));
    EXPECT_EQ("kept", TempTree::Read(m_Tree.Path("dest/b.wav")));
    EXPECT_EQ("T", TempTree::Read(m_Tree.Path("dest/Takes/t.wav")));
    EXPECT_TRUE(ops.GetErrorText().IsEmpty());

    // To a file name: the first item under that name; an existing file is not overwritten.
    SFileOpsUI one(m_Tree.Spec("src/a.wav"));
    EXPECT_EQ(0, one.Copy(m_Tree.Spec("dest/renamed.wav"), SString()));
    EXPECT_EQ("A", TempTree::Read(m_Tree.Path("dest/renamed.wav")));
    // The copy two lines up made renamed.wav, so the same call now meets an existing file and
    // returns -48.
    EXPECT_EQ(-48, one.Copy(m_Tree.Spec("dest/renamed.wav"), SString()));
}

TEST_F(SFileOpsUITest, AFailedCopyKeepsTheTextOfItsError)
{
    const std::string source = m_Tree.Write("src/a.wav", "A");
    SFileOpsUI ops(m_Tree.Spec("src/a.wav"));
    // The folder "missing" is never created. The error text names the source path, not the
    // destination that could not be reached.
    EXPECT_EQ(-43, ops.Copy(m_Tree.Spec("missing/a.wav"), SString()));
    EXPECT_EQ(ops.GetErrorText(), FromUtf8("-43 file \"" + source + "\"."));
    // A later success does not clear the text, so the return value, not an empty text, tells
    // whether the last copy worked.
    EXPECT_EQ(0, ops.Copy(m_Tree.Spec("src/b.wav"), SString()));
    EXPECT_EQ(ops.GetErrorText(), FromUtf8("-43 file \"" + source + "\".")) << "kept until another failure";
}

/** Holds the Stop button of the copy's box down once the destination holds enough copies. */
class StopPresser : private juce::Timer
{
public:
    StopPresser(std::string folder, size_t after) : m_Folder(std::move(folder)), m_After(after) { startTimer(1); }
    ~StopPresser() override { stopTimer(); }

    juce::String title, task;
    /** What the box showed last after Stop was pressed: its task line and its progress (0 to 1). */
    juce::String taskAfterStop;
    double progressAfterStop = 0.0;

private:
    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i)))
                if (auto* box = dynamic_cast<SJuceProgressBox*>(window->getContentComponent()))
                {
                    title = window->getName();
                    task = box->GetTaskText();
                    // Later ticks keep overwriting these two values until the box is gone, so the
                    // last state shown is the one that stays.
                    if (m_bPressed)
                    {
                        taskAfterStop = task;
                        progressAfterStop = box->GetCurrentValue();
                        return;
                    }
                    // The count comes from the folder on disk, so Stop is held back until that
                    // many names exist there.
                    if (Entries(m_Folder).size() < m_After)
                        return;
                    for (auto* child : box->getChildren())
                        if (auto* button = dynamic_cast<juce::TextButton*>(child))
                            button->setState(juce::Button::buttonDown);
                    m_bPressed = true;
                }
    }

    bool m_bPressed = false;

    std::string m_Folder;
    size_t m_After;
};

TEST_F(SFileOpsUITest, StopEndsTheCopyAndKeepsTheCopiesMade)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<SFileSpec> items;
    for (const char* name : {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"})
    {
        // Each file holds 100000 bytes, so a copy cut off midway would show by its size.
        m_Tree.Write(std::string("src/") + name, std::string(100000, name[0]));
        items.push_back(m_Tree.Spec(std::string("src/") + name));
    }
    const std::string dest = m_Tree.Folder("dest");
    StopPresser stop(dest, 2);
    SFileOpsUI ops(items);
    EXPECT_EQ(-128, ops.Copy(m_Tree.Spec("dest", true), SString(u"Copying cues")));
    const Names copied = Entries(dest);
    // At least two, because Stop waits for two names; fewer than five, because otherwise the copy
    // would have finished before Stop took effect.
    ASSERT_GE(copied.size(), 2u);
    ASSERT_LT(copied.size(), 5u);
    for (size_t i = 0; i < copied.size(); ++i)
    {
        EXPECT_EQ(copied[i], std::to_string(i + 1) + ".wav") << "copies are made in order, none in part";
        EXPECT_EQ(TempTree::Read(dest + "/" + copied[i]).size(), 100000u);
    }
    EXPECT_EQ(stop.title, "Copying cues");
    EXPECT_TRUE(stop.task.startsWith("Items remaining:")) << stop.task;
    // The stopped copy's box stays for a moment, showing nothing left and a full bar.
    EXPECT_EQ(stop.taskAfterStop, "Items remaining: 0");
    EXPECT_DOUBLE_EQ(stop.progressAfterStop, 1.0);
}
} // namespace
