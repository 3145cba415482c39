/*
 * Checks which file panels SFileChooser asks for and what it makes of the answers. Most tests
 * install a PanelScript through the static SetAnswerer: the chooser hands it each request, gets
 * files or nothing back, and the test then compares both the recorded requests and the returned
 * specs. Message boxes are answered the same way through SMessageDialog, so an answerer has to be
 * in place before the chooser is called. Two tests open the toolkit's real panel instead and
 * answer it from a posted message or a timer, since the chooser call does not return until the
 * panel is closed.
 */
#include "ui/UiFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/Screenshot.h"
#include "ui/dialogs/MFileChooserUtils.h"

namespace
{
const char* const kModule = "SFileChooser.cpp";

// Decodes the path as UTF-8 explicitly, because a juce::String made straight from a char pointer
// expects plain ASCII.
juce::File FileOf(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

std::string PathOf(const SFileSpec& spec)
{
    return spec.GetNativePath();
}

/** Answers the panels in turn with the given files (none: Cancel) and keeps the requests. */
struct PanelScript
{
    // One entry for each panel shown, counting a panel that is asked again after a refused choice.
    // An entry holds several files where the panel allows a multiple selection.
    std::vector<juce::Array<juce::File>> answers;
    std::vector<SFilePanelRequest> requests;

    // The answerer is static and keeps a pointer to this script, so the script must stay alive and
    // in place for as long as choosers can call it.
    void Install()
    {
        SFileChooser::SetAnswerer([this](const SFilePanelRequest& request) {
            requests.push_back(request);
            // The request is stored first, so the count less one is this panel's turn: the fifth
            // request reads answers[4]. Clearing requests therefore starts the answers again from
            // the first.
            const size_t turn = requests.size() - 1;
            // A panel beyond the script is cancelled instead of reading past the end, and it still
            // shows up in the number of requests.
            return turn < answers.size() ? answers[turn] : juce::Array<juce::File>();
        });
    }
};

/** A chooser that takes the files of one folder to lie on an audio CD. */
class CDChooser : public SFileChooser
{
public:
    explicit CDChooser(std::string cdFolder) : m_CD(std::move(cdFolder)) {}

protected:
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. The folder is passed with its trailing slash, which keeps a neighbour such as
    // "cd2/" from matching "cd/".
    bool IsOnAudioCD(const SFileSpec& file) const override { return file.GetNativePath().rfind(m_CD, 0) == 0; }

private:
    std::string m_CD;
};

using SFileChooserTest = UiTest;

TEST(SFileChooserBase, AddPrefixToFileName)
{
    // The table below is written for this export prefix; with another one its expected names would
    // mean nothing, so the test stops here.
    ASSERT_EQ(SAppInfo::Get()->GetExportFilePrefix(), SString(u"TWM_"));
    struct Case
    {
        const char16_t *prefix, *name, *result;
    };
    // A new prefix takes the place of an export prefix with its number, with or without a space
    // after it: "TWM_12Mix" becomes "P1 Mix". The old text stays if the number is 0 or missing, or
    // if it does not stand at the start. An empty prefix changes nothing, and a name that already
    // has the prefix does not get it twice.
    const Case cases[] = {
        {u"", u"TWM_12 Mix", u"TWM_12 Mix"}, {u"P1", u"Mix", u"P1 Mix"},
        {u"P1", u"TWM_12 Mix", u"P1 Mix"},   {u"P1", u"TWM_12Mix", u"P1 Mix"},
        {u"P1", u"TWM_0 Mix", u"P1 TWM_0 Mix"}, {u"P1", u"TWM_ Mix", u"P1 TWM_ Mix"},
        {u"TWM_3", u"TWM_3 Mix", u"TWM_3 Mix"}, {u"P1", u"XTWM_12 Mix", u"P1 XTWM_12 Mix"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SFileChooserBase::AddPrefixToFileName(SString(c.prefix), SString(c.name)), SString(c.result))
            << SString(c.name);
}

TEST_F(SFileChooserTest, PanelFiltersDecideByNameWithoutReadingFiles)
{
    // The only item of the table that exists on disk; the other names must be judged without a
    // file behind them.
    m_Tree.Folder("folder");
    struct Case
    {
        const char* name;
        bool onCD, audio, movie;
    };
    // "i.xyz" stands here twice: its type is unknown and refused, yet the audio filter shows it
    // when it lies on a CD. "b.TWDL" shows that case does not matter.
    const Case cases[] = {
        {"a.twup", false, true, false},  {"b.TWDL", false, true, false}, {"c.txt", false, false, false},
        {"d.aiff", false, true, true},   {"e.mp3", false, true, true},   {"f.mov", false, true, true},
        {"g.png", false, false, false},  {"h.seq", false, false, false}, {"i.xyz", false, false, false},
        {"i.xyz", true, true, false},    {"folder", false, true, true},  {"noextension", false, false, false},
    };
    for (const Case& c : cases)
    {
        const SFileSpec item = SFileSpec::FromNativePath(m_Tree.Path(c.name));
        EXPECT_EQ(MFileChooserUtils::AudioChooserShows(item, c.onCD), c.audio) << c.name;
        // The movie filter takes no CD flag, so the CD row has nothing to add for it.
        if (!c.onCD)
        {
            EXPECT_EQ(MFileChooserUtils::MovieChooserShows(item), c.movie) << c.name;
        }
    }
    EXPECT_TRUE(MFileChooserUtils::NoNetworkAssetsShows(m_Tree.Spec("folder", true)));
    EXPECT_FALSE(MFileChooserUtils::NoNetworkAssetsShows(m_Tree.Spec("missing", true)));
    EXPECT_TRUE(MFileChooserUtils::SaveFolderIsValid(m_Tree.Spec("folder", true)));
}

TEST_F(SFileChooserTest, TheVideoPanelSaysWhatItAsksFor)
{
    PanelScript script;
    script.answers = {{}};
    script.Install();
    SFileChooser chooser;
    EXPECT_FALSE(chooser.ChooseMovieFile(nullptr).IsValid());
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests[0].title, "Choose a Video File");
}

TEST_F(SFileChooserTest, OpenPanelsAskWithTheirTextsAndTakeOnlyWhatTheyShow)
{
    const juce::File twdb = FileOf(m_Tree.Write("Lib.TWDB"));
    const juce::File text = FileOf(m_Tree.Write("notes.txt"));
    const juce::File twup = FileOf(m_Tree.Write("a.twup"));
    const juce::File twdl = FileOf(m_Tree.Write("b.twdl"));
    PanelScript script;
    // A choice the panel's filter refuses is told and asked again: the second enabler panel
    // is then cancelled, the second update-pack panel answered with the packs alone.
    script.answers = {{twdb}, {text}, {}, {}, {twup, text, twdl}, {twup, twdl}};
    script.Install();
    std::vector<juce::String> told;
    SMessageDialog::SetAnswerer([&told](SMessageDialog& box) {
        told.push_back(box.GetMessageText());
        // 1 accepts the message and lets the chooser ask again; the answerer further down returns
        // 0, which ends the panel.
        return 1;
    });
    SFileChooser chooser;

    EXPECT_EQ(PathOf(chooser.ChooseEnablerFile(nullptr)), m_Tree.Path("Lib.TWDB"));
    EXPECT_FALSE(chooser.ChooseEnablerFile(nullptr).IsValid()) << "a file the panel would not show, then Cancel";
    // Starts with one entry, so that the empty list after the cancelled call proves the chooser
    // cleared it.
    std::vector<SFileSpec> packs{SFileSpec()};
    EXPECT_FALSE(chooser.ChooseUpdatePacks(nullptr, packs));
    EXPECT_TRUE(packs.empty());
    // One unsuitable file refuses the whole selection: notes.txt is not quietly dropped, the panel
    // comes back and the second answer counts.
    EXPECT_TRUE(chooser.ChooseUpdatePacks(nullptr, packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(PathOf(packs[0]), m_Tree.Path("a.twup"));
    EXPECT_EQ(PathOf(packs[1]), m_Tree.Path("b.twdl"));

    const juce::String why = juce::String::fromUTF8("\xe2\x80\x9cnotes.txt\xe2\x80\x9d cannot be used here. Please choose another item.");
    EXPECT_EQ(told, (std::vector<juce::String>{why, why})) << "the user is told why, each time";

    // One request for the first library, two for the refused and then cancelled one, one for the
    // cancelled packs, two for the packs asked again: six.
    ASSERT_EQ(script.requests.size(), 6u);
    EXPECT_EQ(script.requests[0].kind, SFilePanelRequest::kOpenFile);
    EXPECT_EQ(script.requests[0].title, Text(kModule, "PROMPT_CHOOSE_LIBRARY"));
    EXPECT_TRUE(script.requests[0].title.startsWith("Choose the library file"));
    EXPECT_TRUE(script.requests[0].patterns.contains("*.twdb"));
    EXPECT_EQ(script.requests[2].title, script.requests[1].title) << "the same panel again";
    EXPECT_EQ(script.requests[4].kind, SFilePanelRequest::kOpenFiles);
    EXPECT_EQ(script.requests[4].title, "Choose the update packages to install");
    EXPECT_EQ(script.requests[5].kind, SFilePanelRequest::kOpenFiles);

    // A refused choice where nobody can be told ends the panel as cancelled.
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return 0; });
    script.requests.clear();
    // The second answer would be accepted if the panel came back, so an invalid result and a
    // single request together show that it did not.
    script.answers = {{text}, {twdb}};
    EXPECT_FALSE(chooser.ChooseEnablerFile(nullptr).IsValid());
    EXPECT_EQ(script.requests.size(), 1u);

    // Panels that are not offered here show nothing.
    EXPECT_FALSE(chooser.ChooseBlockaidFile(nullptr).IsValid());
    EXPECT_FALSE(chooser.DesignateBlockingFile(nullptr, SString(u"a"), SString()).IsValid());
    EXPECT_FALSE(chooser.DesignateBlockaidFile(nullptr, SString(u"a"), SString()).IsValid());
    // Still the one request from before: the three calls above returned without asking for a
    // panel.
    EXPECT_EQ(script.requests.size(), 1u);
}

TEST_F(SFileChooserTest, AFolderPanelOpensInItsStartAndAnswersAFolder)
{
    const std::string start = m_Tree.Folder("start");
    PanelScript script;
    script.answers = {{FileOf(m_Tree.Folder("picked"))}, {}};
    script.Install();
    SFileChooser chooser;
    const SFileSpec folder =
        chooser.ChooseFolder(nullptr, SString(), SFileSpec::FromNativePath(start, true), true, false);
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_EQ(PathOf(folder), m_Tree.Path("picked"));
    EXPECT_FALSE(chooser.ChooseFolder(nullptr, SString(u"Where?"), m_Tree.Spec("gone", true), false, true).IsValid());
    ASSERT_EQ(script.requests.size(), 2u);
    EXPECT_EQ(script.requests[0].kind, SFilePanelRequest::kChooseFolder);
    // The call passed an empty prompt, for which this default title is used.
    EXPECT_EQ(script.requests[0].title, "Choose Folder");
    EXPECT_EQ(script.requests[0].folder, FileOf(start));
    EXPECT_TRUE(script.requests[0].canCreateFolders);
    EXPECT_EQ(script.requests[1].title, "Where?");
    EXPECT_EQ(script.requests[1].folder, FileOf(m_Tree.Path("picked"))) << "a missing start: the last folder used";
}

// A panel without a folder of its own starts where the last panel ended (a chosen file's
// folder, or a chosen folder), not in the home folder again.
TEST_F(SFileChooserTest, PanelsWithoutAFolderOfTheirOwnStartWhereTheLastOneEnded)
{
    const std::string songs = m_Tree.Folder("songs");
    const std::string takes = m_Tree.Folder("takes");
    PanelScript script;
    // Song.seq is never written to disk; its path alone is enough for the panel's answer and for
    // the folder remembered from it.
    script.answers = {{FileOf(songs + "/Song.seq")}, {}, {}, {FileOf(takes)}, {}};
    script.Install();
    SFileChooser chooser;
    EXPECT_EQ(PathOf(chooser.ChooseQVRProject(nullptr)), songs + "/Song.seq");
    EXPECT_FALSE(chooser.ChooseAudioFile(nullptr, SString()).IsValid());
    EXPECT_FALSE(chooser.DesignateAIFFFile(nullptr, SString(u"Take"), SString()).IsValid());
    EXPECT_TRUE(chooser.ChooseFolder(nullptr, SString(), SFileSpec(), true, true).IsValid());
    EXPECT_FALSE(chooser.ChooseQVRProject(nullptr).IsValid());
    ASSERT_EQ(script.requests.size(), 5u);
    EXPECT_EQ(script.requests[1].folder, FileOf(songs)) << "an open panel";
    EXPECT_EQ(script.requests[2].folder, FileOf(songs)) << "a save panel for a plain name";
    // Two panels were cancelled since Song.seq was chosen; a cancelled panel leaves the remembered
    // folder as it was.
    EXPECT_EQ(script.requests[3].folder, FileOf(songs)) << "a folder panel without a start";
    EXPECT_EQ(script.requests[4].folder, FileOf(takes)) << "after a chosen folder";
}

// The real panel, as the user meets it: the toolkit's own panel in the program's dark look,
// not a desktop's light one; pictured, then closed.
TEST_F(SFileChooserTest, TheRealPanelIsTheProgramsOwnAndDark)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    const ProgramLook look;
    // Without an answerer the chooser opens the real panel.
    SFileChooser::SetAnswerer(nullptr);
    juce::Image picture;
    bool own = false;
    // Posted before the chooser is called, because that call blocks. The panel's own modal loop
    // delivers the message, and by then the panel is the current modal component.
    juce::MessageManager::callAsync([&picture, &own] {
        juce::Component* panel = juce::Component::getCurrentlyModalComponent();
        // A failed assertion leaves only this lambda, not the test; own then stays false and the
        // picture invalid, which the checks after the call report.
        ASSERT_NE(panel, nullptr) << "no panel is showing";
        own = dynamic_cast<juce::FileChooserDialogBox*>(panel) != nullptr;
        // The picture is taken before the panel is told to close, while it is still there to be
        // drawn.
        picture = panel->createComponentSnapshot(panel->getLocalBounds());
        panel->exitModalState(0);
    });
    SFileChooser chooser;
    EXPECT_FALSE(chooser.ChooseQVRProject(nullptr).IsValid()) << "closed without a choice";
    EXPECT_TRUE(own);
    ASSERT_TRUE(picture.isValid());
    Save(picture, "file-panel.png");
    // The panel's own background, above its folder box and around its buttons: the dialog's.
    double brightness = 0.0;
    // Every fourth pixel of every second row in the top 30 rows is averaged: a panel 600 wide
    // gives 15 rows of 150, so 2250 samples.
    int samples = 0;
    for (int y = 0; y < std::min(30, picture.getHeight()); y += 2)
        for (int x = 0; x < picture.getWidth(); x += 4, ++samples)
            brightness += picture.getPixelAt(x, y).getPerceivedBrightness();
    // Guards the division below against a picture without pixels.
    ASSERT_GT(samples, 0);
    EXPECT_LT(brightness / samples, 0.3) << "the panel's background is the program's dark one";
    EXPECT_EQ(picture.getPixelAt(picture.getWidth() / 2, 10), kBackgroundColor);
}

TEST_F(SFileChooserTest, SavePanelsProposeFolderAndNameAndAddTypeAndPrefix)
{
    PanelScript script;
    // Three answers for four panels: the last one, for the XML file, runs past the script and so
    // counts as cancelled.
    script.answers = {{FileOf(m_Tree.Path("Final"))}, {FileOf(m_Tree.Path("TWM_12 Take.aiff"))}, {FileOf(m_Tree.Path("clip.mov"))}};
    script.Install();
    SFileChooser chooser;

    // The proposed path is split for the panel into its folder and "Mix" without the type; the
    // answer "Final" then gets ".wav" added.
    const SFileSpec wave = chooser.DesignateWaveFile(nullptr, FromUtf8(m_Tree.Path("Mix.wav")), SString(u"Save the mix"));
    EXPECT_EQ(PathOf(wave), m_Tree.Path("Final.wav"));
    EXPECT_EQ(script.requests[0].kind, SFilePanelRequest::kSaveFile);
    EXPECT_EQ(script.requests[0].folder, FileOf(m_Tree.Path()));
    EXPECT_EQ(script.requests[0].fileName, "Mix");
    EXPECT_EQ(script.requests[0].title, "Save the mix");
    EXPECT_TRUE(script.requests[0].patterns.contains("*.wav"));

    chooser.SetFilePrefix(SString(u"P1"));
    // The prefix is applied to the name the user chose, not just to the proposal: "TWM_12
    // Take.aiff" comes back as "P1 Take.aiff", and the type it already has is not added again.
    EXPECT_EQ(PathOf(chooser.DesignateAIFFFile(nullptr, SString(u"Take"), SString(u"Export"))), m_Tree.Path("P1 Take.aiff"));
    EXPECT_EQ(script.requests[1].title, juce::String::fromUTF8("Export (names begin with \xe2\x80\x9cP1\xe2\x80\x9d)"));
    // The chooser keeps its prefix from call to call, so it is emptied here for clip.mov to come
    // back unchanged.
    chooser.SetFilePrefix(SString());
    EXPECT_EQ(PathOf(chooser.DesignateMovieFile(nullptr, SString(u"clip"), SString())), m_Tree.Path("clip.mov"));
    EXPECT_FALSE(chooser.DesignateXMLFile(nullptr, SString(u"x"), SString()).IsValid()) << "cancelled";
    EXPECT_EQ(script.requests.size(), 4u);
}

TEST_F(SFileChooserTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSoAndIsNeverDeleted)
{
    SKIP_WITHOUT_DISPLAY();
    m_Tree.Write("Final.wav", "old");
    PanelScript script;
    script.answers = {{FileOf(m_Tree.Path("Final"))}, {FileOf(m_Tree.Path("Final"))}};
    script.Install();
    std::vector<juce::String> questions;
    // One reply for each expected question: 0 declines the replacement, 1 agrees to it.
    std::vector<int> replies{0, 1};
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        questions.push_back(box.GetMessageText());
        return replies[questions.size() - 1];
    });
    SFileChooser chooser;
    const SFileSpec result = chooser.DesignateWaveFile(nullptr, FromUtf8(m_Tree.Path("Mix.wav")), SString());
    EXPECT_EQ(PathOf(result), m_Tree.Path("Final.wav"));
    ASSERT_EQ(questions.size(), 2u) << "declining opens the panel again";
    // The user answered "Final", but the question names "Final.wav": the type is added before the
    // chooser looks for an existing file.
    EXPECT_TRUE(questions[0].contains("Final.wav") && questions[0].contains("replace"));
    // The panel opened again proposes the declined name, not the caller's "Mix".
    EXPECT_EQ(script.requests[1].fileName, "Final");
    EXPECT_EQ(TempTree::Read(m_Tree.Path("Final.wav")), "old") << "the caller's new file replaces it once complete";
}

TEST_F(SFileChooserTest, AudioFromACDIsCopiedWhereTheUserSaysOrLeftOut)
{
    const juce::File a = FileOf(m_Tree.Write("a.wav"));
    const juce::File track = FileOf(m_Tree.Write("cd/Track 1.wav", std::string(200000, 't')));
    const juce::File b = FileOf(m_Tree.Write("b.aiff"));
    const std::string copies = m_Tree.Folder("copies");
    PanelScript script;
    // In the order of the panels: a selection, its copy panel cancelled, the same selection again,
    // and the place for the copy.
    script.answers = {{a, track, b}, {}, {a, track, b}, {FileOf(copies + "/Track 1")}};
    script.Install();
    CDChooser chooser(m_Tree.Path("cd/"));

    std::vector<SFileSpec> files;
    EXPECT_TRUE(chooser.ChooseMultipleAudioFiles(nullptr, files, SString(u"Add sound files")));
    ASSERT_EQ(files.size(), 2u) << "the track whose copy was cancelled is left out";
    EXPECT_EQ(PathOf(files[0]), m_Tree.Path("a.wav"));
    EXPECT_EQ(PathOf(files[1]), m_Tree.Path("b.aiff"));
    // Refers into the script's vector, which may move its elements when another request arrives,
    // so it is used only before the next call of the chooser.
    const SFilePanelRequest& copyPanel = script.requests[1];
    EXPECT_EQ(copyPanel.kind, SFilePanelRequest::kSaveFile);
    EXPECT_EQ(copyPanel.title, Text(kModule, "IMPORT_PROMPT"));
    EXPECT_EQ(copyPanel.folder, SFileChooser::GetLastSaveDirectory());
    EXPECT_EQ(copyPanel.fileName, "Track 1");

    EXPECT_TRUE(chooser.ChooseMultipleAudioFiles(nullptr, files, SString()));
    // Three files and not five: the list from the first call is replaced, not added to.
    ASSERT_EQ(files.size(), 3u);
    // The copy takes the track's place between the other two files, with the track's type added to
    // the chosen name.
    EXPECT_EQ(PathOf(files[1]), copies + "/Track 1.wav");
    EXPECT_EQ(TempTree::Read(copies + "/Track 1.wav"), std::string(200000, 't'));
    EXPECT_EQ(SFileChooser::GetLastSaveDirectory(), FileOf(copies));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copies), std::filesystem::directory_iterator()), 1)
        << "no temporary copy is left";
}

/** Waits for the toolkit's own file panel, then lets act answer it in place of the user. */
class ToolkitPanelAnswerer : private juce::Timer
{
public:
    using Act = std::function<void(juce::FileChooserDialogBox&, juce::FileBrowserComponent&)>;
    // Looks every 50 ms. The callbacks come through the message loop, so they can run inside the
    // chooser's blocking call; the answerer has to exist before that call is made.
    explicit ToolkitPanelAnswerer(Act act) : m_Act(std::move(act)) { startTimer(50); }
    ~ToolkitPanelAnswerer() override { stopTimer(); }

private:
    // Searches the component and its children depth first, and returns the first browser found or
    // null.
    static juce::FileBrowserComponent* Find(juce::Component& c)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(&c))
            return browser;
        for (auto* child : c.getChildren())
            if (auto* found = Find(*child))
                return found;
        return nullptr;
    }

    void timerCallback() override
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)))
                if (auto* browser = Find(*box))
                {
                    // Stopped before the act runs, so one answerer answers one panel, even if the
                    // act lets further messages through. Until a panel is found the timer simply
                    // goes on.
                    stopTimer();
                    m_Act(*box, *browser);
                    return;
                }
    }

    Act m_Act;
};

TEST_F(SFileChooserTest, TheToolkitPanelOpensWithItsTextAndReturnsTheChoice)
{
    SKIP_WITHOUT_DISPLAY();
    // A desktop's own panel is not a toolkit component, so the answerer would never find it and
    // the chooser call would wait for a user.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own panel would open";
    const std::string library = m_Tree.Write("Lib.twdb");
    juce::String title;
    SFileChooser chooser;
    {
        ToolkitPanelAnswerer answerer([&](juce::FileChooserDialogBox& box, juce::FileBrowserComponent& browser) {
            title = box.getName();
            browser.setFileName(juce::String::fromUTF8(library.c_str()));
            box.exitModalState(1);
        });
        EXPECT_EQ(PathOf(chooser.ChooseEnablerFile(nullptr)), library);
        EXPECT_EQ(title, Text(kModule, "PROMPT_CHOOSE_LIBRARY"));
    }

    juce::File proposed;
    ToolkitPanelAnswerer answerer([&](juce::FileChooserDialogBox& box, juce::FileBrowserComponent& browser) {
        // Read before the name is changed, to keep what the panel itself proposed: the old path
        // without its type.
        proposed = browser.getSelectedFile(0);
        browser.setFileName("Report");
        box.exitModalState(1);
    });
    EXPECT_EQ(PathOf(chooser.DesignateXMLFile(nullptr, FromUtf8(m_Tree.Path("Old.xml")), SString(u"Save"))),
              m_Tree.Path("Report.xml"));
    EXPECT_EQ(proposed, FileOf(m_Tree.Path("Old")));
}
} // namespace
