// The document tab's file life cycle with every box and file panel answered: new and opened
// documents, closing with Yes, No and Cancel, saving (to a read-only file, through a cancelled
// panel), reverting, the modified mark, and the order of the tab's end.

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/TitleWindow.h"
#include "timeline/headers/HeaderFixture.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** Hears the document messages 2, 4 and 6 with their senders. */
struct DocumentMessages : SProjectMessageListener
{
    // Kept in order of arrival. The senders are bare pointers for comparing only: by the time a
    // test reads them, the tab that owned the controller may be destroyed.
    std::vector<std::pair<int, SProjectController*>> heard;
    bool OnDocumentOpened(SProjectController* c) override { return Note(2, c); }
    bool OnDocumentClosed(SProjectController* c) override { return Note(4, c); }
    bool OnDocumentChanged(SProjectController* c, const SBitFlags&) override { return Note(6, c); }
    bool Note(int message, SProjectController* c)
    {
        heard.emplace_back(message, c);
        return true;
    }
};

// Each test queues its answers first and then acts. The answerers installed in SetUp take from the
// front of the queues and record what was asked, so a test checks both the outcome and which boxes
// and panels led to it.
class DocumentLifeCycle : public headers::HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            // Recorded before an answer is looked up, so the failure below can quote the box that
            // nobody expected.
            boxes.push_back(box.GetMessageText().toStdString());
            boxTitles.push_back(box.GetTitle().toStdString());
            // A box without a queued answer fails the test, but the run goes on with Cancel, so
            // the code that asked still gets a valid answer.
            if (answers.empty())
            {
                ADD_FAILURE() << "an unexpected box: " << boxes.back();
                return static_cast<int>(SMessageDialog::kAnswerCancel);
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Unlike a box, a panel without a queued answer is no failure here: it gets an empty list,
        // just as a queued empty path does. A test that must rule out a panel therefore checks the
        // size of panels.
        SFileChooser::SetAnswerer([this](const SFilePanelRequest& request) {
            panels.push_back(request.title.toStdString() + " | " + request.fileName.toStdString());
            juce::Array<juce::File> chosen;
            if (!panelAnswers.empty())
            {
                if (!panelAnswers.front().empty())
                    chosen.add(juce::File(juce::String(panelAnswers.front())));
                panelAnswers.pop_front();
            }
            return chosen;
        });
    }
    void TearDown() override
    {
        // The order matters. The tabs go while the window and the answerers still stand, the flush
        // then delivers what their end left waiting, and only after that are the answerers
        // removed. They capture this fixture, so they must not outlive it.
        tabs.clear();
        Flush();
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        // The box's components go with the test, not at the process's end.
        SMessageDialog::Destroy();
        HeaderTest::TearDown();
    }

    // Returns a reference that stays good when the list grows or an earlier tab is erased, because
    // the vector moves only the pointers. It ends with erasing that very tab. The flush has
    // delivered the opened message by the time a test sees the tab.
    SJuceTimelineView& NewTab()
    {
        tabs.push_back(std::make_unique<SJuceTimelineView>(static_cast<int>(tabs.size()) + 1, &window));
        tabs.back()->NewDocument(nullptr);
        Flush();
        return *tabs.back();
    }
    /** One undoable edit: a marker at the time. */
    static void Edit(SJuceTimelineView& tab, double at)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // marker. The flush after it delivers the change message, so titles and lanes are up to
        // date on return.
        ASSERT_TRUE(tab.GetCommandController()->AddMarker(STime(at), SElementMarker::eMarkerPlain));
        Flush();
    }
    // Counts the master marker track, which is empty in a new document, so the number equals the
    // edits made and not undone.
    static size_t Markers(SJuceTimelineView& tab)
    {
        return tab.GetDocument().GetMasterMarkerTrack()->GetElementList().size();
    }
    std::string PathOf(const char* name) const { return m_Tree.Path(name); }
    SFileSpec SpecOf(const char* name) const { return SFileSpec::FromNativePath(PathOf(name)); }

    // Declared before the tabs, which hold its address: members are destroyed in reverse order, so
    // the window outlives any tab still in the list.
    TitleWindow window;
    std::vector<std::unique_ptr<SJuceTimelineView>> tabs;
    // One is used up for each box, front first. Leftovers would answer the boxes of a later step,
    // so tests that queue more than they need assign the queue anew or clear it.
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> boxTitles;
    std::deque<std::string> panelAnswers; ///< a path, or empty for Cancel
    // One entry for each panel shown, as "title | proposed file name".
    std::vector<std::string> panels;
};

/** Whether the box said that the project could not be opened (its key where no texts are loaded). */
bool CantOpen(const std::string& text)
{
    return text == "ERR_CANT_OPEN_PROJECT" || text.find("could not open") != std::string::npos;
}

constexpr int kYes = SMessageDialog::kAnswerYes;
constexpr int kNo = SMessageDialog::kAnswerNo;
constexpr int kCancel = SMessageDialog::kAnswerCancel;

TEST_F(DocumentLifeCycle, UntitledNumbersComeFromOneCounterThatIsNeverReused)
{
    // The counter belongs to the class and not to a tab, so other tests may have moved it already.
    // The test counts from its present value: from 7 the tabs are 8, 9 and, after the first is
    // closed, 10.
    const int before = SJuceTimelineView::GetUntitledCount();
    SJuceTimelineView& first = NewTab();
    SJuceTimelineView& second = NewTab();
    EXPECT_EQ(first.GetDocumentTitle(), "Untitled " + juce::String(before + 1));
    EXPECT_EQ(second.GetDocumentTitle(), "Untitled " + juce::String(before + 2));
    // The reference first ends here, while second stays good.
    tabs.erase(tabs.begin());
    EXPECT_EQ(NewTab().GetDocumentTitle(), "Untitled " + juce::String(before + 3)) << "a closed tab's number stays used";

    EXPECT_TRUE(boxes.empty());
}

TEST_F(DocumentLifeCycle, ANewDocumentCopiesTheGivenProjectAndListsItsFilesInTheBin)
{
    SDocumentData given;
    // Leaves the given project with no track but the one added next, which the counts of 1 below
    // rely on.
    given.GetRootTrack()->ClearChildTracks();
    const auto track = AddTrack(given);
    track->SetName(SString(u"Given"));
    Place(*track, 3.0);
    Flush();
    // Cleared first, so that finding the flag set at the end proves that the new document set it.
    m_File.SetFlag(SSoundFileFlags::eProjectFile, false);
    ASSERT_FALSE(m_File.HasUsageFlag(SSoundFileFlags::eProjectFile));

    SJuceTimelineView tab(1, &window);
    tab.NewDocument(&given);
    Flush();
    SSeqTrack::TrackList audio;
    tab.GetDocument().GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(audio.size(), 1U);
    EXPECT_EQ(audio.front()->GetName(), SString(u"Given"));
    EXPECT_NE(audio.front().get(), track.get()) << "a copy: the given project stays its owner's";
    EXPECT_TRUE(m_File.HasUsageFlag(SSoundFileFlags::eProjectFile)) << "the clip's file is listed in the bin";
    EXPECT_FALSE(tab.IsModified());
    EXPECT_EQ(tab.GetLanesHost().GetPane().GetItemCount(), 1) << "message 2 built the lanes";
}

TEST_F(DocumentLifeCycle, AFileThatCannotBeReadGivesTheMessageAndNoDocument)
{
    {
        // The inner block closes the stream, so the text is on disk before the open. It is
        // well-formed XML with a Project element but nothing usable in it, which takes the failure
        // further than a missing file does.
        std::ofstream broken(PathOf("broken.seq"));
        broken << "<?xml version=\"1.0\"?><Project><Nothing/></Project>";
    }
    for (const char* name : {"missing.seq", "broken.seq"})
    {
        boxes.clear();
        // More answers than needed, as only the last box is checked and not how many come. Using
        // assign also drops what the round before left over.
        answers.assign(4, kYes);
        SJuceTimelineView tab(1, &window);
        EXPECT_FALSE(tab.OpenDocument(SpecOf(name))) << name;
        ASSERT_FALSE(boxes.empty()) << name;
        EXPECT_TRUE(CantOpen(boxes.back())) << name << ": " << boxes.back();
        EXPECT_EQ(window.recent.getNumFiles(), 0) << name;
    }
}

TEST_F(DocumentLifeCycle, SavedAndOpenedAgainUnderTheFilesName)
{
    SJuceTimelineView& tab = NewTab();
    // Taken as the bare title: GetDocumentTitle adds a "*" while there are unsaved changes,
    // GetTitle does not.
    const std::string untitled = tab.GetTitle().toStdString();
    Edit(tab, 4.0);
    EXPECT_EQ(tab.GetDocumentTitle().toStdString(), untitled + "*");
    // One path for the whole test. The second save has none to take, and the count of panels
    // staying at 1 shows that it did not ask.
    panelAnswers = {PathOf("Score.seq")};
    tab.SaveDocument();
    ASSERT_EQ(panels.size(), 1U) << "a document never saved goes through Save As";
    EXPECT_EQ(panels[0], "Save Project | " + untitled);
    EXPECT_EQ(tab.GetDocumentTitle(), "Score");
    EXPECT_FALSE(tab.IsModified());
    EXPECT_EQ(window.titles.back(), "Score");
    ASSERT_EQ(window.recent.getNumFiles(), 1);

    // A second save writes the same file without a panel.
    Edit(tab, 6.0);
    EXPECT_EQ(window.titles.back(), "Score*") << "message 6 refreshed the tab's text";
    tab.SaveDocument();
    EXPECT_EQ(panels.size(), 1U);
    EXPECT_FALSE(tab.IsModified());
    // The first tab must be gone before the file is opened again, because an open document holds
    // its file for itself.
    tab.PreDestroy();
    tabs.clear();
    Flush();

    SJuceTimelineView opened(2, &window);
    ASSERT_TRUE(opened.OpenDocument(SpecOf("Score.seq")));
    Flush();
    EXPECT_EQ(opened.GetDocumentTitle(), "Score");
    // The marker at 4.0 came with the first save and the one at 6.0 with the second, so 2 proves
    // that the save without a panel reached the disk.
    EXPECT_EQ(Markers(opened), 2U);
    EXPECT_FALSE(opened.IsModified());
    EXPECT_EQ(opened.GetStoredForm(), SProjectData::eSaveTypeProjectFile);
}

TEST_F(DocumentLifeCycle, TheSavePanelProposesTheTitleOrTheFilesPath)
{
    SJuceTimelineView& tab = NewTab();
    panelAnswers = {""};
    tab.SaveAsDocument();
    ASSERT_EQ(panels.size(), 1U);
    EXPECT_EQ(panels[0], "Save Project | " + tab.GetTitle().toStdString()) << "the title, without extension";
    EXPECT_TRUE(window.titles.empty()) << "a cancelled panel changes nothing";

    // The first call takes the path and gives the document its file, the second is cancelled. With
    // the cancelled panel from above, the proposal made for the named file is entry 2.
    panelAnswers = {PathOf("Named.seq"), ""};
    tab.SaveAsDocument();
    tab.SaveAsDocument();
    ASSERT_EQ(panels.size(), 3U);
    EXPECT_EQ(panels[2], "Save Project | Named") << "the saved file's name in its folder";
}

TEST_F(DocumentLifeCycle, CloseAsksOnlyForChangesAndVetoesUnlessTheyAreSavedOrDiscarded)
{
    // One way through a close. The answers are used in the order the boxes appear, and their
    // number is also the number of boxes expected.
    struct Case
    {
        const char* what;
        bool modified;
        bool saved; ///< the document has a writable file
        std::vector<int> answers;
        std::vector<std::string> panelAnswers;
        bool closes;
        bool written; ///< the file holds the edit afterwards
    };
    // Take "Yes and a cancelled panel keep": the edit brings the box, Yes starts a save, the
    // document has no file and so a panel opens, and the empty path cancels it. The close then
    // returns false, nothing is written and the document stays modified.
    const std::vector<Case> cases = {
        {"clean", false, false, {}, {}, true, false},
        {"No discards", true, false, {kNo}, {}, true, false},
        {"Cancel keeps", true, false, {kCancel}, {}, false, false},
        {"Yes saves to its file", true, true, {kYes}, {}, true, true},
        {"Yes and a cancelled panel keep", true, false, {kYes}, {""}, false, false},
        {"Yes and a named file", true, false, {kYes}, {"close.seq"}, true, true},
        // The write fails and is reported (the second box): the changes stay, and so does the tab.
        {"Yes and a file that cannot be written", true, false, {kYes, kYes}, {"no folder/close.seq"}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Several rounds save to this name. A file left from an earlier round would bring the
        // question whether to replace it, for which no answer is queued. Removing a file that does
        // not exist is no error.
        std::filesystem::remove(PathOf("close.seq"));
        boxes.clear();
        SJuceTimelineView& tab = NewTab();
        const std::string title = tab.GetTitle().toStdString();
        // Saved before the edit is made, so the file on disk lacks the marker. Finding it there
        // later shows that the close wrote it.
        if (c.saved)
        {
            panelAnswers = {PathOf("close.seq")};
            tab.SaveAsDocument();
        }
        if (c.modified)
            Edit(tab, 2.0);
        for (int a : c.answers)
            answers.push_back(a);
        // An empty string must stay empty to mean Cancel; passed through PathOf it would turn into
        // a path.
        for (const std::string& p : c.panelAnswers)
            panelAnswers.push_back(p.empty() ? p : PathOf(p.c_str()));
        // CloseDocument only decides. The tab still exists whatever it returns, which is why its
        // state can be checked below; tabs.clear() at the end of the round destroys it.
        EXPECT_EQ(tab.CloseDocument(), c.closes);
        EXPECT_TRUE(answers.empty());
        // Fatal, since boxes[0] is read next. Together with the empty queue it shows that each
        // answer met exactly one box.
        ASSERT_EQ(boxes.size(), c.answers.size());
        if (!boxes.empty())
        {
            EXPECT_EQ(boxes[0], "Save changes to " + (c.saved ? std::string("close") : title) + "?");
            EXPECT_NE(boxTitles[0], "Message") << "the product's name as the title";
        }
        // In the round "No discards" the close is allowed but the document is still modified: true
        // and not false gives true. Discarding does not reset the mark.
        EXPECT_EQ(tab.IsModified(), c.modified && !c.written) << "only a save makes the document clean";
        EXPECT_EQ(tab.GetDocument().GetProjectFile().IsValid(), c.saved || c.written)
            << "a file is the document's only once written";
        if (c.written)
        {
            SJuceTimelineView reread(9, &window);
            // The tab still holds the file it has just written, so it has to let go before a
            // second reader can open it.
            tab.GetDocument().ReleaseProjectFileUse();
            ASSERT_TRUE(reread.OpenDocument(SpecOf("close.seq")));
            EXPECT_EQ(Markers(reread), 1U);
        }
        tabs.clear();
        Flush();
        // A path the round did not use must not answer a panel of the next one.
        panelAnswers.clear();
    }
}

TEST_F(DocumentLifeCycle, SavingToAFileThatIsGoneOrReadOnlyGoesThroughTheSavePanel)
{
    for (const bool readOnly : {false, true})
    {
        SCOPED_TRACE(readOnly ? "read-only" : "deleted");
        if (readOnly && geteuid() == 0)
        {
            // Every file is writable to the super-user: there is no read-only file to save to.
            continue;
        }
        panels.clear();
        // Both rounds start alike: saved once to a file, which is panel 0, and then edited. Only
        // what happens to the file afterwards differs, and the plain save must then ask, as panel
        // 1.
        SJuceTimelineView& tab = NewTab();
        panelAnswers = {PathOf("gone.seq")};
        tab.SaveAsDocument();
        Edit(tab, 1.0);
        tab.GetDocument().ReleaseProjectFileUse();
        // Replace leaves the owner's read bit as the only permission, so the file is there and
        // readable but cannot be opened for writing.
        if (readOnly)
            std::filesystem::permissions(PathOf("gone.seq"), std::filesystem::perms::owner_read,
                                         std::filesystem::perm_options::replace);
        else
            std::filesystem::remove(PathOf("gone.seq"));
        panelAnswers = {""};
        tab.SaveDocument();
        ASSERT_EQ(panels.size(), 2U);
        EXPECT_EQ(panels[1], "Save Project | gone") << "the panel proposes the old file";
        EXPECT_TRUE(tab.IsModified()) << "cancelled: the changes are still unsaved";
        EXPECT_EQ(tab.GetDocumentTitle(), "gone*");
        // Works for the read-only file too, because deleting needs write permission on the folder
        // and not on the file. In the deleted round there is nothing to remove, which is no error.
        std::filesystem::remove(PathOf("gone.seq"));
        answers = {kNo};
        EXPECT_TRUE(tab.CloseDocument());
        tabs.clear();
        Flush();
    }
}

// The mark follows the distance from the saved state, not whether something can be undone. The
// save is made with 1 marker; undo gives 0 and so modified, redo gives 1 again and so clean.
TEST_F(DocumentLifeCycle, ASaveFollowedByAnUndoStillCountsAsModified)
{
    SJuceTimelineView& tab = NewTab();
    Edit(tab, 1.0);
    panelAnswers = {PathOf("undo.seq")};
    tab.SaveDocument();
    ASSERT_FALSE(tab.IsModified());
    ASSERT_TRUE(tab.Undo());
    Flush();
    EXPECT_TRUE(tab.IsModified()) << "the saved file holds the marker the undo took away";
    EXPECT_EQ(tab.GetDocumentTitle(), "undo*");
    ASSERT_TRUE(tab.Redo());
    Flush();
    EXPECT_FALSE(tab.IsModified()) << "back at the saved state";
    Edit(tab, 2.0);
    answers = {kCancel};
    EXPECT_FALSE(tab.CloseDocument());
}

TEST_F(DocumentLifeCycle, RevertTakesTheSavedFileOnlyWhenItCanBeRead)
{
    SJuceTimelineView& tab = NewTab();
    EXPECT_FALSE(tab.CanRevert()) << "nothing saved yet";
    // No answer is queued, so a box here would fail the test: without a saved file Revert returns
    // false and asks nothing.
    EXPECT_FALSE(tab.Revert());
    Edit(tab, 1.0);
    panelAnswers = {PathOf("revert.seq")};
    tab.SaveDocument();
    ASSERT_TRUE(tab.CanRevert());

    // Cancelled: the edit stays.
    Edit(tab, 2.0);
    answers = {kCancel};
    EXPECT_FALSE(tab.Revert());
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0], "Reverting to the saved version of the project will discard all of your changes.  "
                        "Are you sure you want to revert?");
    EXPECT_EQ(Markers(tab), 2U);
    EXPECT_TRUE(tab.IsModified());

    // Confirmed: the saved marker alone, clean, nothing to undo, the lanes built again.
    answers = {kYes};
    EXPECT_TRUE(tab.Revert());
    Flush();
    EXPECT_EQ(Markers(tab), 1U);
    EXPECT_FALSE(tab.IsModified());
    EXPECT_FALSE(tab.CanUndo());
    EXPECT_EQ(tab.GetDocumentTitle(), "revert");
    // The two panes are compared with each other, as a lane without its header, or the other way
    // round, would mean that only one side was built again.
    EXPECT_EQ(tab.GetLanesHost().GetPane().GetItemCount(), tab.GetHeaderHost().GetPane().GetItemCount());
    // The document holds its file again: a second reader finds it in use.
    EXPECT_TRUE(SpecOf("revert.seq").IsExclusiveUse());

    // A file that became unreadable: reported, and the edits are kept.
    Edit(tab, 3.0);
    // The document lets go of the file while the test overwrites it and takes it again before the
    // revert, so Revert meets the usual state, a held file, with only the contents changed.
    tab.GetDocument().ReleaseProjectFileUse();
    {
        std::ofstream broken(PathOf("revert.seq"), std::ios::trunc);
        broken << "<?xml version=\"1.0\"?><Project><Nothing/></Project>";
    }
    tab.GetDocument().TakeProjectFileUse();
    boxes.clear();
    // The first Yes confirms the revert, the others serve the boxes that report the failure. The
    // unused ones are cleared afterwards, so that an unexpected box in the last part is noticed.
    answers = {kYes, kYes, kYes};
    EXPECT_FALSE(tab.Revert());
    ASSERT_GE(boxes.size(), 2U);
    EXPECT_TRUE(CantOpen(boxes.back())) << boxes.back();
    EXPECT_EQ(Markers(tab), 2U);
    EXPECT_TRUE(tab.IsModified());
    EXPECT_TRUE(tab.CanUndo());
    answers.clear();

    // A file that vanished: Revert is not offered and asks nothing.
    tab.GetDocument().ReleaseProjectFileUse();
    std::filesystem::remove(PathOf("revert.seq"));
    boxes.clear();
    EXPECT_FALSE(tab.CanRevert());
    EXPECT_FALSE(tab.Revert());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Markers(tab), 2U);
}

TEST_F(DocumentLifeCycle, AnEditBeforeTheOpenedMessageArrivesStillShowsInTheLanes)
{
    // A cue a message places in a document made for it lands before message 2 is delivered.
    SJuceTimelineView tab(1, &window);
    // Deliberately without a flush, unlike NewTab: the opened message is still waiting when the
    // two tracks are added.
    tab.NewDocument(nullptr);
    ASSERT_TRUE(tab.GetCommandController()->AddTrack());
    ASSERT_TRUE(tab.GetCommandController()->AddTrack());
    Flush();
    // The lanes are compared with the document's own count instead of with 2, so the check holds
    // whatever audio tracks a new document starts with.
    SSeqTrack::TrackList audio;
    tab.GetDocument().GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    EXPECT_EQ(tab.GetLanesHost().GetPane().GetItemCount(), static_cast<long>(audio.size()));
    EXPECT_EQ(tab.GetHeaderHost().GetPane().GetItemCount(), static_cast<long>(audio.size()));
}

TEST_F(DocumentLifeCycle, ARevertedClipKeepsItsSoundFileOpen)
{
    SJuceTimelineView& tab = NewTab();
    const auto track = AddTrack(tab.GetDocument());
    Place(*track, 3.0);
    // The clip plays a file of the registry, as a placed file does.
    SSoundFileMgr::Get()->ImportSpec(m_File.GetFile(), true);
    SSoundFile* registered = SSoundFileMgr::Get()->GetSoundFile(m_File.GetFile());
    ASSERT_NE(registered, nullptr);
    // Moves the clip from the fixture's own file object to the registry's, so that the file's
    // being open depends on how the registry counts its use.
    track->GetElementList().front()->SetSourceFile(registered);
    SSoundFileMgr::Get()->SetSoundFileUsage(*registered, SSoundFileFlags(SSoundFileFlags::eProjectFile));
    Flush();
    panelAnswers = {PathOf("clip.seq")};
    tab.SaveAsDocument();
    // Made after the save, so the revert has something to discard. Its marker is not in the file,
    // hence the 0 markers expected below.
    Edit(tab, 1.0);
    answers = {kYes};
    ASSERT_TRUE(tab.Revert());
    Flush();
    // The document read for the revert is gone; the clips it handed over still sound.
    SElementList clips;
    tab.GetDocument().GetAllAudioElementsInProject(clips);
    ASSERT_EQ(clips.size(), 1U);
    ASSERT_NE(clips.front()->GetSourceFile(), nullptr);
    EXPECT_TRUE(clips.front()->GetSourceFile()->IsOpened());
    EXPECT_NEAR(clips.front()->GetStart().GetSeconds(), 3.0, 1e-6);
    EXPECT_EQ(Markers(tab), 0U);
    // A close may be put off instead of done at once. Running the deferred calls by hand brings
    // any such close forward, so the second IsOpened check covers it as well.
    for (const std::function<void()>& call : m_Deferred)
        call();
    m_Deferred.clear();
    Flush();
    EXPECT_TRUE(clips.front()->GetSourceFile()->IsOpened()) << "no deferred close took it";
}

TEST_F(DocumentLifeCycle, AFreshTabImportsAnEditorsFileThroughItsReader)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Picks the reader: true for ImportFromAvid, false for ImportFromFCPXXML.
        bool avid;
        bool imported;
        SProjectData::eProjectSaveType form;
    };
    const std::vector<Case> cases = {
        {"list.txt", "ed\t00:00:05:00\tV1\tred\tMarker\t1\n", true, true, SProjectData::eSaveTypeAvidMarkers},
        {"notes.txt", "no markers here\n", true, false, SProjectData::eSaveTypeNone},
        {"edit.fcpxml", "<fcpxml version=\"1.3\"></fcpxml>", false, false, SProjectData::eSaveTypeNone},
    };
    for (const Case& c : cases)
    {
        {
            std::ofstream out(PathOf(c.name));
            out << c.text;
        }
        // Nothing calls NewDocument first: the import starts from a tab as constructed, and a new
        // one each round keeps a failed import from showing the stored form of the one before.
        SJuceTimelineView tab(1, &window);
        const SFileSpec file = SpecOf(c.name);
        EXPECT_EQ(c.avid ? tab.ImportFromAvid(file) : tab.ImportFromFCPXXML(file), c.imported) << c.name;
        EXPECT_EQ(tab.GetStoredForm(), c.form) << c.name;
        EXPECT_FALSE(tab.GetDocument().GetProjectFile().IsValid()) << c.name << ": an import has no project file";
        if (c.imported)
        {
            EXPECT_GE(Markers(tab), 1U) << c.name;
        }
    }
}

TEST_F(DocumentLifeCycle, MessagesOfAnotherDocumentChangeNothingAndTheEndIsAnnouncedAtOnce)
{
    SJuceTimelineView& tab = NewTab();
    SJuceTimelineView& other = NewTab();
    const size_t titles = window.titles.size();
    Edit(other, 1.0);
    EXPECT_EQ(window.titles.size(), titles + 1) << "only the edited tab's text";
    EXPECT_FALSE(tab.IsModified());

    // Made only now, so the messages of the two tabs' opening and of the edit are not heard, and
    // the one message expected below can only come from the tab's end.
    DocumentMessages messages;
    // Fetched while the tab exists; afterwards the address serves only to identify the sender.
    SProjectController* controller = &tab.GetController();
    tab.PreDestroy();
    EXPECT_EQ(tab.GetDocument().GetRootTrack()->GetNumChildTracks(SSeqTrackBase::eUsageNone, false), 0UL)
        << "PreDestroy empties the document";
    // Destroys the tab, so the reference tab must not be used below this line. No flush follows,
    // because the test is about the message arriving without one.
    tabs.erase(tabs.begin());
    ASSERT_EQ(messages.heard.size(), 1U) << "message 4, delivered without a flush";
    EXPECT_EQ(messages.heard[0], std::make_pair(4, controller));
}
} // namespace
