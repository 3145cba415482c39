// What the boxes say when a project cannot be opened or saved, with the program's own texts:
// each names the file or folder and the cause, keeps the failing operation's code and tag, and
// names no window that is not involved. A file that is no regular file (a FIFO) is refused at
// once, by every reader the open can reach.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/SText.h"
#include "media/movie/SQuickTime.h"
#include "sequence/markers/SElementMarker.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/TitleWindow.h"
#include "timeline/headers/HeaderFixture.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// Loads the program's own texts, so whole messages can be compared word for word. Every box is
// answered Yes and recorded, and every panel returns saveTo, so a test steers the run only through
// the files it prepares.
class DocumentErrorBoxes : public headers::HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        // A failed ASSERT in SetUp skips the test's body, but TearDown still runs.
        ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
        SMessageDialog::Destroy(); // made again with the texts
        // The legacy reader, which takes every file that is no XML, needs the media framework.
        ASSERT_TRUE(SQuickTime::Initialize_QuickTime(false));
        // No box is refused here. An unexpected one shows up as an extra line when Said() is
        // compared.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            boxes.push_back(box.GetMessageText().toStdString());
            return static_cast<int>(SMessageDialog::kAnswerYes);
        });
        SFileChooser::SetAnswerer([this](const SFilePanelRequest&) {
            juce::Array<juce::File> chosen;
            chosen.add(juce::File(juce::String(saveTo)));
            return chosen;
        });
    }
    void TearDown() override
    {
        // Delivers waiting messages while boxes and panels are still answered; the rest undoes
        // SetUp in about the reverse order.
        Flush();
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SQuickTime::Terminate_QuickTime();
        HeaderTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return m_Tree.Path(name); }

    /** The boxes, one a line. */
    std::string Said() const
    {
        // No line break follows the last box, and no boxes give an empty string. A text may hold
        // line breaks of its own, so the lines are not a count of the boxes.
        std::string all;
        for (const std::string& box : boxes)
            all += (all.empty() ? "" : "\n") + box;
        return all;
    }

    TitleWindow window;
    std::vector<std::string> boxes;
    // Read when the panel is asked for, not when the answerer is installed, so setting it just
    // before the save is enough.
    std::string saveTo;
};

TEST_F(DocumentErrorBoxes, AnOpenThatFailsSaysWhyAndNamesTheFile)
{
    {
        // Each stream is a temporary that is closed at the end of its statement, so the files are
        // complete before anything opens them.
        std::ofstream(PathOf("noise.seq")) << "\x01\x02 not a project at all \x7f";
        std::ofstream(PathOf("other.seq")) << "<?xml version=\"1.0\"?><Library><Cue/></Library>";
        std::ofstream(PathOf("wrong.wav")) << "RIFF";
    }
    // Nothing ever writes to the two pipes. A reader that opened one in the ordinary blocking way
    // would wait for a writer without end, so the test finishing at all is part of the proof.
    ASSERT_EQ(::mkfifo(PathOf("pipe.seq").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(PathOf("pipe.aiff").c_str(), 0600), 0);
    {
        std::ofstream(PathOf("huge.seq")) << "<?xml version=\"1.0\"?>";
        std::ofstream(PathOf("held.seq")) << "<?xml version=\"1.0\"?><Project/>";
        std::ofstream(PathOf("elsewhere.seq")) << "<?xml version=\"1.0\"?><Project/>";
    }
    // Another process holds "elsewhere.seq" as another copy of the program holds a project it
    // has open: flock(1) takes the lock, says so and keeps it until its input closes.
    int input[2] = {-1, -1}, output[2] = {-1, -1};
    // The names are the child's view: it reads from input and writes to output. Close-on-exec
    // keeps the original descriptors out of the child, and the copies made by dup2 do not inherit
    // the flag. Otherwise the child would hold the writing end of its own input, and cat would
    // never see it close.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string elsewhere = PathOf("elsewhere.seq");
    // With -n flock gives up at once if the lock is taken. The shell runs only once the lock is
    // held, so "held" is the proof of it, and cat then keeps the command alive, and the lock with
    // it, until its input ends.
    const char* const arguments[] = {"flock", "-x", "-n", elsewhere.c_str(), "sh", "-c", "echo held && exec cat", nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "flock", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // posix_spawnp returns the error number itself, 0 for success. It is checked after the child's
    // pipe ends are closed here, and with those closed the read below returns 0 instead of waiting
    // if the child ends without a word.
    ASSERT_EQ(spawned, 0);
    // Exactly the four letters and the line break, without a terminating null. The read waits for
    // them, so no open is tried before the other process has the lock.
    char held[5] = {};
    ASSERT_EQ(::read(output[0], held, sizeof held), static_cast<ssize_t>(sizeof held));
    ASSERT_EQ(std::string(held, sizeof held), "held\n");
    // Sparse: larger than any project without taking the disk.
    std::filesystem::resize_file(PathOf("huge.seq"), SProjectData::kMaxProjectFileSize + 1);
    // This file is held by the test's own process, the other one by the child, and the two are
    // told in different words though with the same code.
    SFileSpec holder = SFileSpec::FromNativePath(PathOf("held.seq"));
    ASSERT_TRUE(holder.SetExclusiveUse());

    struct Case
    {
        const char* file;
        std::string says; ///< the boxes, one a line
    };
    const std::string cantOpen = "“%” could not be opened as a project.";
    // Puts the file's name in place of the "%" and adds the general line after the specific one:
    // for "pipe.aiff" with an empty first text only “pipe.aiff” could not be opened as a project.
    // remains. A first text that is not empty must contain a "%", or replace throws.
    const auto named = [&](const char* file, const std::string& first) {
        std::string text = first;
        if (!text.empty())
            text.replace(text.find('%'), 1, file);
        std::string last = cantOpen;
        last.replace(last.find('%'), 1, file);
        return text.empty() ? last : text + "\n" + last;
    };
    const std::string notProject = "“%” is not a project or is damaged, so it cannot be opened. Please choose a "
                                   "project file (.seq).\n\n(Error -2048 OpSq)";
    const std::vector<Case> cases = {
        {"noise.seq", named("noise.seq", notProject)},
        {"pipe.seq", named("pipe.seq", notProject)},
        {"pipe.aiff", named("pipe.aiff", "")},
        {"wrong.wav", named("wrong.wav", "")},
        {"other.seq", named("other.seq", "")},
        {"gone.seq", named("gone.seq", "“%” cannot be found. It may have been moved, renamed or deleted.\n\n"
                                       "(Error -43 OpSq)")},
        {"huge.seq", named("huge.seq", "“%” cannot be opened: it is far larger than any project, so it is not a "
                                       "project file.")},
        // A file held here or elsewhere is told as such, not also as no project.
        {"held.seq", "“held.seq” is in use by another copy of the program or by another user, so it cannot be "
                     "opened or saved over here. Close it there first, or save under another name.\n\n(Error -45 pdOF)"},
        {"elsewhere.seq", "“elsewhere.seq” is open in another copy of the program, which keeps a project to "
                          "itself while it is open, so it cannot be opened here. Close it in the other copy first, "
                          "then open it here again.\n\n(Error -45 pdOF)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        boxes.clear();
        SJuceTimelineView tab(1, &window);
        EXPECT_FALSE(tab.OpenDocument(SFileSpec::FromNativePath(PathOf(c.file))));
        // Comparing the whole text also fixes the number of boxes and their order.
        EXPECT_EQ(Said(), c.says);
        EXPECT_EQ(Said().find("Curator"), std::string::npos);
        EXPECT_EQ(window.recent.getNumFiles(), 0);
    }
    holder.ReleaseExclusiveUse();
    ::close(input[1]);
    // Closing the writing end of the child's input ends cat, and with it flock and the lock.
    // Without that, waitpid would never return.
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    ::close(output[0]);
}

TEST_F(DocumentErrorBoxes, ASaveThatFailsSaysWhyAndNamesTheFolder)
{
    {
        std::ofstream(PathOf("plain file")) << "not a folder";
        std::ofstream(PathOf("held.seq")) << "<?xml version=\"1.0\"?><Project/>";
    }
    SFileSpec holder = SFileSpec::FromNativePath(PathOf("held.seq"));
    ASSERT_TRUE(holder.SetExclusiveUse());
    // Both names go into the target and into the expected text, since the box must name the full
    // folder. The second is an ordinary file used as if it were a folder, and it gets the same
    // answer as one that does not exist.
    const std::string missing = PathOf("no such folder");
    const std::string notFolder = PathOf("plain file");
    struct Case
    {
        std::string target;
        std::string says;
    };
    // The last target exists, so two boxes come: the question whether to replace it, answered Yes,
    // and then the refusal because holder has the file in use.
    const std::vector<Case> cases = {
        {missing + "/Score.seq", "The project could not be saved: the folder “" + missing +
                                     "” does not exist or cannot be written. Please save it into another "
                                     "folder.\n\n(Error -5 SvSq)"},
        {notFolder + "/Score.seq", "The project could not be saved: the folder “" + notFolder +
                                       "” does not exist or cannot be written. Please save it into another "
                                       "folder.\n\n(Error -5 SvSq)"},
        {PathOf("held.seq"), "“held.seq” already exists in “" + std::filesystem::path(PathOf("held.seq")).parent_path().string() + "”. Do you want to replace it?\n"
                             "“held.seq” is in use by another copy of the program or by another user, so it "
                             "cannot be opened or saved over here. Close it there first, or save under another "
                             "name.\n\n(Error -45 pdSF)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        boxes.clear();
        saveTo = c.target;
        SJuceTimelineView tab(1, &window);
        tab.NewDocument(nullptr);
        // The marker makes the document modified before the save, so the check after it shows that
        // a failed save does not clear the mark.
        ASSERT_TRUE(tab.GetCommandController()->AddMarker(STime(2.0), SElementMarker::eMarkerPlain));
        Flush();
        tab.SaveAsDocument();
        EXPECT_EQ(Said(), c.says);
        EXPECT_TRUE(tab.IsModified()) << "nothing was saved";
        // The flush comes while the tab is still in scope, so messages left by its end are
        // delivered before it is destroyed.
        tab.PreDestroy();
        Flush();
    }
    holder.ReleaseExclusiveUse();
}
} // namespace
