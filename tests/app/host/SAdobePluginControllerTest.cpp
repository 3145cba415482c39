// The Adobe link: the host's init message, opening what it asked for, the per-host export
// preferences and the delivery of the rendered file, with the replies on an in-memory bus.

#include "app/CommFixture.h"
#include "app/host/HostLinkFixture.h"
#include "app/host/SAdobePluginController.h"
#include "app/host/SHostTargetPath.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
// Plays the host's side of the Adobe link: an init message goes to the manager, the link opens
// what it asks for, an export delivers a file, and the replies are read back from an in-memory
// bus. The host and project type in the message decide which preferences apply and whether the
// music is new or existing; its path decides where the result goes. A delivery or a failed export
// ends the session, after which another init is accepted, whereas a cancelled folder choice leaves
// it open for another try.
class AdobeLinkTest : public HostLinkTest
{
protected:
    AdobeLinkTest() { spot = Folder("Spot"); }
    // The chooser's answerer is static and may hold references to a test's local variables, so it
    // must not remain set for later tests.
    ~AdobeLinkTest() override { SFileChooser::SetAnswerer(nullptr); }

    /** The host's init message, handled as the dispatch hands it over. */
    void Init(const char16_t* host, const char16_t* projectType, const std::string& path)
    {
        MNotification notification{SString(u"PremiereInitInfo"), {}};
        notification.userInfo[SString(u"Host")] = SString(host);
        notification.userInfo[SString(u"ProjectType")] = SString(projectType);
        notification.userInfo[SString(u"Path")] = FromUtf8(path);
        // The message goes directly to the manager, so only the replies travel over the bus.
        manager.OnAdobeInit(notification);
    }

    // Valid only while a link exists: a failed export removes it, and the tests then ask the
    // manager for the pointer instead.
    SAdobePluginController& Link() { return *manager.GetAdobeLink(); }

    std::string spot;
    // Declared in the derived class, so it is destroyed before the manager it refers to and can
    // still detach itself from it.
    MemoryHostChannel channel{manager};
};
} // namespace

TEST_F(AdobeLinkTest, TheInitMessageChoosesHostModeAndTarget)
{
    struct Case
    {
        const char* what;
        const char16_t* host;
        const char16_t* projectType;
        std::string path;
        ePlugInType type;
        SAdobePluginControllerBase::eOpenMode mode;
        std::string target;
    };
    const std::string documents = SLocation::Get()->GetFolder(eDocumentsFolder).GetNativePath();
    m_Tree.Write("Spot/Cue.WAV", "");
    // New music goes into a "Cuesmith Pro" folder beside the host's path, while existing files
    // keep their own path. A relative path or one into a missing folder falls back to the
    // documents folder without a file name, and ".." is resolved first.
    const Case cases[] = {
        {"After Effects, new music", u"AfterEffects", u"", spot + "/Music.aif", ePlugInAfterEffects,
         SAdobePluginControllerBase::eOpenNewMusic, spot + "/Cuesmith Pro/Music.aif"},
        {"Premiere Pro, existing file", u"PPro", u"Existing", spot + "/Cue.WAV", ePlugInPremierePro,
         SAdobePluginControllerBase::eOpenExistingFile, spot + "/Cue.WAV"},
        {"another host is Premiere Elements", u"Premiere", u"Legacy", spot + "/Cue.WAV", ePlugInPremiereElements,
         SAdobePluginControllerBase::eOpenLegacyProject, spot + "/Cue.WAV"},
        {"a relative path", u"PPro", u"Existing", "Spot/Cue.WAV", ePlugInPremierePro,
         SAdobePluginControllerBase::eOpenExistingFile, documents},
        {"a path into a missing folder", u"PPro", u"Existing", spot + "/None/Cue.WAV", ePlugInPremierePro,
         SAdobePluginControllerBase::eOpenExistingFile, documents},
        {"a path with ..", u"PPro", u"Existing", spot + "/../Spot/Cue.WAV", ePlugInPremierePro,
         SAdobePluginControllerBase::eOpenExistingFile, spot + "/Cue.WAV"},
    };
    for (const Case& c : cases)
    {
        // An initialised link ignores a further init, so each case needs a link of its own.
        manager.CloseConnection(ePluginControllerAny);
        manager.CreateCommunication(ePluginControllerAdobe);
        Link().SetInitInfo({{u"Host", SString(c.host)}, {u"ProjectType", SString(c.projectType)},
                            {u"Path", FromUtf8(c.path)}});
        ASSERT_TRUE(Link().GetInitInfo()) << c.what;
        EXPECT_EQ(c.type, manager.GetPluginType()) << c.what;
        EXPECT_EQ(c.mode, Link().GetOpenMode()) << c.what;
        EXPECT_EQ(c.target, Link().GetExportTarget().GetNativePath()) << c.what;
    }
    // The fake starts with the reminder on, and the Premiere Pro cases that follow do not switch
    // it back on.
    EXPECT_FALSE(app.featureReminder); // switched off for Premiere Elements
}

TEST_F(AdobeLinkTest, ASecondInitIsOnlyAcknowledgedAndOneWithoutUserInfoGetsNoAnswer)
{
    // Without user info there is nothing to read: no reply is sent, and the next init still counts
    // as the first.
    manager.OnAdobeInit(MNotification{SString(u"FileInfo"), {}});
    Init(u"PPro", u"", spot + "/Music.aif");
    Init(u"AfterEffects", u"Existing", spot + "/Other.wav");
    EXPECT_EQ((std::vector<std::string>{"PremiereElementInitAcknowledged", "PremiereElementInitAcknowledged"}),
              channel.Replies());
    EXPECT_EQ(ePlugInPremierePro, manager.GetPluginType());
    EXPECT_EQ(SAdobePluginControllerBase::eOpenNewMusic, Link().GetOpenMode());
    // New music opens the store panel's search with the focus, the store window in front.
    EXPECT_EQ((std::vector<std::string>{"ShowStore(focus)"}), app.window.calls);
    EXPECT_EQ(1, app.storeFocus);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AdobeLinkTest, NewMusicIsDeliveredIntoTheHostsFolderWithTheHostsPreferences)
{
    SUserPrefs::Get()->SetAfterEffectsSampleRate(2);
    SUserPrefs::Get()->SetIntegerValue(SString(u"AfterEffects_bit_depth"), 1);
    Init(u"AfterEffects", u"", spot + "/Music.aif");

    ASSERT_TRUE(Link().SendToAdobeCurator());
    // Only the folder comes from the host's path; the name is the project's suggested one, so
    // "Music.aif" does not appear.
    const std::string first = spot + "/Cuesmith Pro/Spot Music.aiff";
    EXPECT_TRUE(std::filesystem::exists(first));
    ASSERT_EQ(1u, app.curator.preview.exports.size());
    const SExportSettings& settings = app.curator.preview.exports[0];
    EXPECT_EQ(eExportToTarget, settings.m_eOperation);
    EXPECT_TRUE(settings.m_bEmbedProject);
    EXPECT_EQ(SExportSettings::eQuality44k, settings.m_eQuality);
    EXPECT_EQ(1, settings.m_lBitDepth);
    EXPECT_EQ(SExportSettings::eFileAIFF, settings.m_eFileType);
    EXPECT_EQ(first, settings.m_TargetFile.GetNativePath());
    EXPECT_EQ(1, SUserPrefs::Get()->GetAfterEffectsFileType()); // the missing file type was stored
    EXPECT_EQ(1, app.curator.resets);
    EXPECT_EQ(1, app.hides);
    EXPECT_EQ(ePlugInNone, manager.GetPluginType());
    // After a delivery the link object remains but is no longer initialised, which is why the next
    // init is taken as a new one.
    EXPECT_FALSE(Link().IsInitialised());

    // A second delivery into the same folder gets a name of its own.
    Init(u"AfterEffects", u"", spot + "/Music.aif");
    ASSERT_TRUE(Link().SendToAdobeCurator());
    EXPECT_EQ((std::vector<std::string>{"PremiereElementInitAcknowledged", "ExportComplete\tPath=" + first,
                                        "PremiereElementInitAcknowledged",
                                        "ExportComplete\tPath=" + spot + "/Cuesmith Pro/Spot Music(2).aiff"}),
              channel.Replies());
}

TEST_F(AdobeLinkTest, ExistingMusicIsReplacedOnlyWhenTheHostsFileIsOneOfOurExports)
{
    ASSERT_TRUE(WriteSoundFile(spot + "/Ours.WAV", true));
    ASSERT_TRUE(WriteSoundFile(spot + "/Theirs.Wav", false));
    // Kept from before the exports, to show at the end that the host's own file is unchanged byte
    // for byte.
    const std::string theirs = TempTree::Read(spot + "/Theirs.Wav");
    struct Case
    {
        std::string path;
        std::string delivered;
        SExportSettings::ExportFileType type;
    };
    const Case cases[] = {
        {spot + "/Ours.WAV", spot + "/Ours.WAV", SExportSettings::eFileWAV},
        // Only "wav" and "WAV" mean WAVE; the file is not ours, so it stays as it is.
        {spot + "/Theirs.Wav", spot + "/Theirs(2).Wav", SExportSettings::eFileAIFF},
    };
    for (const Case& c : cases)
    {
        // The application outlives the cases, so its records are cleared to let each case count
        // exactly one export.
        app.timeline.exports.clear();
        app.opened.clear();
        Init(u"PPro", u"Existing", c.path);
        EXPECT_EQ(std::vector<std::string>{c.path}, app.opened);
        ASSERT_TRUE(Link().ExportToPlugin(false)) << c.path;
        ASSERT_EQ(1u, app.timeline.exports.size());
        EXPECT_EQ(c.delivered, app.timeline.exports[0].m_TargetFile.GetNativePath());
        EXPECT_EQ(c.type, app.timeline.exports[0].m_eFileType);
        EXPECT_EQ("ExportComplete\tPath=" + c.delivered, channel.Replies().back());
        // The fake export writes the project chunk, so "Theirs(2).Wav" counts as ours although
        // "Theirs.Wav" does not.
        EXPECT_TRUE(SHostTargetPath::IsOurExport(SFileSpec::FromNativePath(c.delivered)));
    }
    EXPECT_EQ(theirs, TempTree::Read(spot + "/Theirs.Wav"));
}

TEST_F(AdobeLinkTest, AFailedExportAnswersExportCancelledAndEndsTheLink)
{
    Init(u"PPro", u"", spot + "/Music.aif");
    // The fake curator puts this code into the export's result and writes no file.
    app.curator.exportError = -47;
    EXPECT_FALSE(Link().SendToAdobeCurator());
    EXPECT_EQ((std::vector<std::string>{"PremiereElementInitAcknowledged", "ExportCancelled"}), channel.Replies());
    // Unlike a delivery, a failure removes the link altogether, so the next init has to create a
    // new one.
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    EXPECT_FALSE(manager.IsPluginActive());

    // The timeline's export controller says it wrote nothing.
    Init(u"PPro", u"", spot + "/Music.aif");
    app.timeline.onExport = [](SExportSettings&) { return false; };
    EXPECT_FALSE(manager.GetAdobeLink()->ExportToPlugin(false));
    EXPECT_EQ("ExportCancelled", channel.Replies().back());
    EXPECT_FALSE(std::filesystem::exists(spot + "/Cuesmith Pro/Spot Music.aiff"));
}

TEST_F(AdobeLinkTest, MusicThatCannotBeOpenedEndsTheLinkWithAnErrorBox)
{
    ASSERT_TRUE(WriteSoundFile(spot + "/Ours.wav", true));
    app.openSucceeds = false;
    Init(u"PPro", u"Existing", spot + "/Ours.wav");
    // The init is acknowledged before the music is opened, so the host receives both replies, in
    // this order.
    EXPECT_EQ((std::vector<std::string>{"PremiereElementInitAcknowledged", "ExportCancelled"}), channel.Replies());
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(Text("SMessageDialog.cpp", "ERR_PLUGIN_PROJECT"), boxes[0]);
    // Legacy projects cannot be opened through the link either.
    Init(u"PPro", u"Legacy", spot + "/Ours.wav");
    EXPECT_EQ(2u, boxes.size());
}

TEST_F(AdobeLinkTest, TheFolderOptionDecidesWhereNewMusicGoes)
{
    std::vector<std::string> panels;
    std::string chosen;
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        panels.push_back(request.title.toStdString());
        juce::Array<juce::File> files;
        // An empty path answers with no files, which is how a cancelled panel looks; setting it
        // later makes the same answerer choose a folder.
        if (!chosen.empty())
            files.add(juce::File(chosen));
        return files;
    });
    // Option 1 asks for the folder at every delivery.
    SUserPrefs::Get()->SetPremProFolderOption(1);

    Init(u"PPro", u"", spot + "/Music.aif");
    EXPECT_FALSE(Link().SendToAdobeCurator()); // the chooser was cancelled: the link stays
    ASSERT_EQ(1u, panels.size());
    EXPECT_EQ(Text("SAdobePluginControllerBase.cpp", "TEXT_SELECT_FOLDER_FOR"), panels[0]);
    ASSERT_NE(nullptr, manager.GetAdobeLink());
    EXPECT_TRUE(app.curator.preview.exports.empty());

    chosen = Folder("Chosen");
    // The retry needs no new init, and the file goes straight into the chosen folder without a
    // "Cuesmith Pro" level.
    EXPECT_TRUE(Link().SendToAdobeCurator());
    EXPECT_TRUE(std::filesystem::exists(chosen + "/Spot Music.aiff"));

    // Folder option 2: the stored folder, made when missing.
    SUserPrefs::Get()->SetPremProFolderOption(2);
    // Path only names the folder and Folder would make it, so the export itself has to create both
    // levels.
    SUserPrefs::Get()->SetPremProExportFolder(FromUtf8(m_Tree.Path("Stored/Exports")));
    Init(u"PPro", u"", spot + "/Music.aif");
    EXPECT_TRUE(Link().SendToAdobeCurator());
    EXPECT_TRUE(std::filesystem::exists(m_Tree.Path("Stored/Exports/Spot Music.aiff")));
    // Still the two panels from option 1: a stored folder is used without asking.
    EXPECT_EQ(2u, panels.size());

    // A folder that cannot be made: no export, and the link stays for another try.
    m_Tree.Write("Stored/File", "a file");
    // The parent of this folder is an ordinary file, so creating it has to fail.
    SUserPrefs::Get()->SetPremProExportFolder(FromUtf8(m_Tree.Path("Stored/File/Exports")));
    Init(u"PPro", u"", spot + "/Music.aif");
    // Earlier deliveries are in the list too, so the check compares with the count before the
    // attempt.
    const size_t exports = app.curator.preview.exports.size();
    EXPECT_FALSE(Link().SendToAdobeCurator());
    EXPECT_EQ(exports, app.curator.preview.exports.size());
    EXPECT_NE(nullptr, manager.GetAdobeLink());
    // The last reply is still the acknowledgement: the host hears of no cancellation while another
    // try is possible.
    EXPECT_EQ("PremiereElementInitAcknowledged", channel.Replies().back());
}
