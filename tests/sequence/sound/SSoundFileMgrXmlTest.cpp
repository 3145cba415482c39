// The project's FileList: which sources are saved, the nodes of cues (with their stretch and
// layers) and of user files, the indexes of sources and layers, and reading it back, with a
// placeholder of the saved length for a cue the catalogue lacks, which is saved again as that cue.
#include "sequence/sound/RegistryFixture.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/tracks/SSeqTrackEdit.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace sound_file_mgr_xml_test
{
using namespace registry;

namespace
{
std::string Value(XmlDocument& doc, const std::string& xpath)
{
    DOMNode* node = doc.Db().FindOneOf(FromUtf8(xpath));
    return node != nullptr ? Utf8(doc.Db().GetChildNodeText(node)) : "<none>";
}

std::vector<std::string> Keys(const SSoundFileMap& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, file] : map)
        keys.push_back(Utf8(key));
    return keys;
}

SStretchSettings Stretch(float ratio, long pitch)
{
    SStretchSettings settings;
    settings.SetTempoRatio(ratio);
    settings.SetPitchShift(pitch);
    return settings;
}

TEST_F(CueRegistryTest, TheFileListSavesCuesAndFilesAndReadsThemBack)
{
    // Cue 101 plain and stretched, a user file, a temporary project's file, a hit file no element
    // uses and the Curator's source.
    SSoundFile* cue = OpenCueById(101, SSoundFileFlags::eProjectFile);
    short result = -1;
    SSoundFile* stretched = OpenCueById(101, SSoundFileFlags::eProjectFile, &result, Stretch(0.95f, -2));
    ASSERT_NE(stretched, nullptr) << result;
    ASSERT_TRUE(stretched->HasBlocking());
    EXPECT_NE(stretched->GetBlocking(), cue->GetBlocking()) << "the stretched cue plays a scaled blocking";
    EXPECT_TRUE(stretched->GetDisplayName().IsFound(SString(u"Morning Light ")));
    const SFileSpec userFile = Wav("projects/voice.wav", 1.5);
    SSoundFile* user = Open(userFile, SSoundFileFlags::eProjectFile);
    SSoundFile* temporary = Open(Wav("projects/temp.wav", 0.5), SSoundFileFlags::eTemporaryProject);
    SSoundFile* hit = Open(Wav("common/Sound Files Hits/Booms/Boom [250].wav", 0.5), SSoundFileFlags::eCountedUse);
    SSoundFile* curator = Open(Wav("projects/curator.wav", 0.5), SSoundFileFlags::eCuratorFile);
    ASSERT_TRUE(cue && user && temporary && hit && curator);

    XmlDocument doc;
    SSoundFileMap map;
    ASSERT_TRUE(Registry().SaveFilesToXML(&doc.Db(), doc.Root(), map, false, 101,
                                          SSoundFileFlags(SSoundFileFlags::eProjectFile)));
    EXPECT_EQ(doc.Count(u"/Project/FileList/File"), 4u) << doc.Text();
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"1", "1.1", "1.2", "2", "2.1", "2.2", "3", "4"}));
    EXPECT_EQ(map[SString(u"1")], cue);
    EXPECT_EQ(map[SString(u"1.2")], cue->GetCreateFileVector()[1].get());
    EXPECT_EQ(map[SString(u"2")], stretched);
    EXPECT_EQ(map[SString(u"3")], user);
    EXPECT_EQ(map[SString(u"4")], temporary);

    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/CueID"), "101");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/CueName"), "Morning Light");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/RequireLayers"), "true");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/StretchRatio"), "<none>") << "an unstretched cue writes no stretch";
    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/URL"), "<none>");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[1]/Length"), "8.0000000000");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[2]/StretchRatio"), "950");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[2]/PitchShift"), "-2");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[3]/URL"), userFile.GetNativePath());
    EXPECT_EQ(Value(doc, "/Project/FileList/File[3]/Filename"), "voice.wav");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[3]/Length"), "1.5000000000");
    EXPECT_EQ(Value(doc, "/Project/FileList/File[3]/CueID"), "<none>");

    // A hit file is saved while an element uses it; only used sources, when asked; the
    // Curator's project saves its own source alone.
    m_Listener->m_Used = {hit, user};
    const struct
    {
        bool onlyUsed;
        std::uint32_t projectFlags;
        std::vector<SSoundFile*> saved;
    } cases[] = {{false, SSoundFileFlags::eProjectFile, {cue, stretched, user, temporary, hit}},
                 {true, SSoundFileFlags::eProjectFile, {user, hit}},
                 {false, SSoundFileFlags::eCuratorFile, {curator}}};
    for (const auto& c : cases)
    {
        XmlDocument other;
        SSoundFileMap files;
        ASSERT_TRUE(Registry().SaveFilesToXML(&other.Db(), other.Root(), files, c.onlyUsed, 101,
                                              SSoundFileFlags(c.projectFlags)));
        std::vector<SSoundFile*> saved;
        for (size_t n = 1; files.count(SString(static_cast<long>(n))) != 0; ++n)
            saved.push_back(files[SString(static_cast<long>(n))]);
        EXPECT_EQ(saved, c.saved) << c.onlyUsed << " " << c.projectFlags;
    }
    m_Listener->m_Used.clear();

    // Read back in a fresh registry: the same sources, mapped by the same indexes.
    const std::string text = doc.Text();
    SSoundFileMgr::Destroy();
    XmlDocument read;
    ASSERT_TRUE(read.Parse(text));
    SSoundFileMap back;
    bool relocated = true;
    ASSERT_TRUE(Registry().LoadFilesFromXML(&read.Db(), read.Root(), SFileSpec(), back, &relocated, 101,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, nullptr));
    EXPECT_FALSE(relocated);
    EXPECT_EQ(Keys(back), Keys(map));
    ASSERT_EQ(Registry().GetOpenFiles().size(), 4u);
    SSoundFile* cueAgain = back[SString(u"1")];
    ASSERT_NE(cueAgain, nullptr);
    EXPECT_EQ(cueAgain->GetCueID(), 101);
    EXPECT_TRUE(cueAgain->HasBlocking());
    EXPECT_EQ(back[SString(u"1.1")], cueAgain->GetCreateFileVector()[0].get());
    SSoundFile* stretchedAgain = back[SString(u"2")];
    ASSERT_NE(stretchedAgain, nullptr);
    EXPECT_TRUE(static_cast<const SStretchSettings&>(*stretchedAgain) == Stretch(0.95f, -2));
    EXPECT_TRUE(stretchedAgain->HasBlocking());
    EXPECT_EQ(back[SString(u"3")]->GetFile(), userFile);
    EXPECT_EQ(back[SString(u"4")]->GetUsageFlags(), SSoundFileFlags::eProjectFile) << "the project's bits";
    EXPECT_TRUE(m_Boxes->Texts().empty());
}

TEST_F(CueRegistryTest, ACueTheCatalogueLacksKeepsItsPlaceAndIsSavedAgain)
{
    const std::string saved = R"(<Project><FileList>
  <File><CueID>101</CueID><CueName>Morning Light</CueName><RequireLayers>true</RequireLayers><Length>8.0</Length></File>
  <File><CueID>999</CueID><CueName>Lost Cue</CueName><StretchRatio>1100</StretchRatio><PitchShift>1</PitchShift><Length>12.5</Length></File>
  <File><CueID>998</CueID><Length>3.25</Length></File>
  <File><URL>/nowhere/gone.wav</URL><Filename>gone.wav</Filename><Length>2.0</Length></File>
</FileList></Project>)";
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(saved));
    SSoundFileMap map;
    ASSERT_TRUE(Registry().LoadFilesFromXML(&doc.Db(), doc.Root(), SFileSpec(), map, nullptr, 101,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, nullptr));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"1", "1.1", "1.2", "2", "3", "4"}));

    const struct
    {
        const char16_t* index;
        long cueId;
        double length;
        const char16_t* name;
    } placeholders[] = {{u"2", 999, 12.5, u"Lost Cue"}, {u"3", 998, 3.25, u"Unknown cue"}, {u"4", 0, 2.0, u"gone.wav"}};
    for (const auto& p : placeholders)
    {
        SSoundFile* file = map[SString(p.index)];
        ASSERT_NE(file, nullptr) << Utf8(SString(p.index));
        EXPECT_FALSE(file->IsOpened());
        EXPECT_EQ(file->GetCueID(), p.cueId);
        EXPECT_DOUBLE_EQ(file->GetFileLength().GetSeconds(), p.length);
        EXPECT_EQ(file->GetBlockTrack().GetName(), SString(p.name));
    }
    EXPECT_TRUE(static_cast<const SStretchSettings&>(*map[SString(u"2")]) == Stretch(1.1f, 1));

    // One message per missing cue, with its name and id.
    ASSERT_EQ(m_Boxes->Texts().size(), 2u);
    EXPECT_TRUE(Holds(m_Boxes->Texts()[0], "Lost Cue") && Holds(m_Boxes->Texts()[0], "999")) << m_Boxes->Texts()[0];
    EXPECT_TRUE(Holds(m_Boxes->Texts()[1], "Unknown cue") && Holds(m_Boxes->Texts()[1], "998")) << m_Boxes->Texts()[1];

    // Saved again, the missing cues are still those cues, at their saved lengths.
    XmlDocument again;
    SSoundFileMap written;
    ASSERT_TRUE(Registry().SaveFilesToXML(&again.Db(), again.Root(), written, false, 101,
                                          SSoundFileFlags(SSoundFileFlags::eProjectFile)));
    EXPECT_EQ(Value(again, "/Project/FileList/File[2]/CueID"), "999");
    EXPECT_EQ(Value(again, "/Project/FileList/File[2]/CueName"), "Lost Cue");
    EXPECT_EQ(Value(again, "/Project/FileList/File[2]/StretchRatio"), "1100");
    EXPECT_EQ(Value(again, "/Project/FileList/File[2]/PitchShift"), "1");
    EXPECT_EQ(Value(again, "/Project/FileList/File[2]/Length"), "12.5000000000");
    EXPECT_EQ(Value(again, "/Project/FileList/File[3]/CueID"), "998");
    EXPECT_EQ(Value(again, "/Project/FileList/File[4]/URL"), "/nowhere/gone.wav");
    EXPECT_EQ(Value(again, "/Project/FileList/File[4]/Length"), "2.0000000000");

    // Outside a FileList no placeholder is made.
    short result = 0;
    EXPECT_EQ(OpenCueById(999, SSoundFileFlags::eProjectFile, &result), nullptr);
    EXPECT_EQ(Open(SFileSpec(FromUtf8("/nowhere/other.wav")), SSoundFileFlags::eTemporaryProject), nullptr);
}

TEST_F(CueRegistryTest, ACueWhoseLibraryWentIsReadOntoItsOpenSourceNotBesideIt)
{
    // The source of cue 999 stays open (the bin holds it) after its library was removed, so
    // the catalogue lacks the cue. A project that names it reads it onto that source: one
    // source of the cue, saved once, the element's index pointing at it. A stretched request
    // is another source and gets its own placeholder.
    SSoundFile* held = Open(Wav("projects/held.wav", 2.0), SSoundFileFlags::eProjectFile);
    ASSERT_NE(held, nullptr);
    held->SetCueID(999);
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<Project><FileList>"
                          "<File><CueID>999</CueID><CueName>Lost Cue</CueName><Length>2.0</Length></File>"
                          "<File><CueID>999</CueID><CueName>Lost Cue</CueName><StretchRatio>1100</StretchRatio>"
                          "<PitchShift>0</PitchShift><Length>2.0</Length></File>"
                          "</FileList></Project>"));
    SSoundFileMap map;
    ASSERT_TRUE(Registry().LoadFilesFromXML(&doc.Db(), doc.Root(), SFileSpec(), map, nullptr, 101,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, nullptr));
    EXPECT_EQ(map[SString(u"1")], held);
    ASSERT_NE(map[SString(u"2")], nullptr);
    EXPECT_NE(map[SString(u"2")], held);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 2u);

    XmlDocument again;
    SSoundFileMap written;
    ASSERT_TRUE(Registry().SaveFilesToXML(&again.Db(), again.Root(), written, false, 101,
                                          SSoundFileFlags(SSoundFileFlags::eProjectFile)));
    EXPECT_EQ(again.Count(u"/Project/FileList/File"), 2u) << again.Text();
    EXPECT_EQ(written[SString(u"1")], held);

    // A cue the catalogue still lists whose file went while its source stays open.
    SSoundFile* cue = OpenCueById(101, SSoundFileFlags::eProjectFile);
    ASSERT_NE(cue, nullptr);
    fs::remove(Sounds() / "Morning Light.sds");
    XmlDocument listed;
    ASSERT_TRUE(listed.Parse("<Project><FileList><File><CueID>101</CueID><CueName>Morning Light</CueName>"
                             "<RequireLayers>true</RequireLayers><Length>8.0</Length></File></FileList></Project>"));
    SSoundFileMap read;
    ASSERT_TRUE(Registry().LoadFilesFromXML(&listed.Db(), listed.Root(), SFileSpec(), read, nullptr, 101,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, nullptr));
    EXPECT_EQ(read[SString(u"1")], cue);
    EXPECT_EQ(Registry().GetOpenFiles().size(), 3u);
}

TEST_F(CueRegistryTest, ASourceLeftOnlyInCountedUseIsSavedWhileAnElementPlaysIt)
{
    // The bin takes a file a document still plays out of its list by handing it to counted use
    // and dropping the project's bit; the Curator's source can be counted in use the same way.
    // An element of a project may still play either, so the list must keep them while used:
    // an element whose source is left out reads back with no source at all.
    SSoundFile* cue = OpenCueById(101, SSoundFileFlags::eProjectFile);
    SSoundFile* taken = Open(Wav("projects/taken.wav", 1.0), SSoundFileFlags::eProjectFile);
    SSoundFile* curator = Open(Wav("projects/curator.wav", 0.5), SSoundFileFlags::eCuratorFile);
    ASSERT_TRUE(cue && taken && curator);
    for (SSoundFile* file : {taken, curator})
        Registry().SetSoundFileUsage(*file, SSoundFileFlags(SSoundFileFlags::eCountedUse));
    ASSERT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), taken, false, true));
    ASSERT_EQ(taken->GetUsageFlags(), SSoundFileFlags::eCountedUse) << "still open, in counted use only";

    const struct
    {
        std::vector<const SSoundFile*> used;
        std::vector<SSoundFile*> saved;
    } cases[] = {{{}, {cue}}, {{taken}, {cue, taken}}, {{taken, curator}, {cue, taken, curator}}};
    for (const auto& c : cases)
    {
        m_Listener->m_Used = c.used;
        XmlDocument doc;
        SSoundFileMap files;
        ASSERT_TRUE(Registry().SaveFilesToXML(&doc.Db(), doc.Root(), files, false, 101,
                                              SSoundFileFlags(SSoundFileFlags::eProjectFile)));
        std::vector<SSoundFile*> saved;
        for (size_t n = 1; files.count(SString(static_cast<long>(n))) != 0; ++n)
            saved.push_back(files[SString(static_cast<long>(n))]);
        EXPECT_EQ(saved, c.saved) << c.used.size() << " used";
        EXPECT_EQ(doc.Count(u"/Project/FileList/File"), c.saved.size()) << doc.Text();
    }
    m_Listener->m_Used.clear();
}

TEST_F(RegistryTest, AMovedFileIsFoundByTheLocatorAndAMissingListIsRefused)
{
    const SFileSpec moved = Wav("moved/take.wav", 1.0);
    m_Services->m_Locate = [&moved](const SFileSpec& saved, const SFileSpec& project, bool& relocated) {
        EXPECT_EQ(Utf8(saved.GetPath()), "/old/place/take.wav");
        EXPECT_EQ(Utf8(project.GetFileName()), "song.seq");
        relocated = true;
        return moved;
    };
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<Project><FileList><File><URL>/old/place/take.wav</URL><Length>1.0</Length></File>"
                          "</FileList></Project>"));
    SSoundFileMap map;
    bool relocated = false;
    ASSERT_TRUE(Registry().LoadFilesFromXML(&doc.Db(), doc.Root(), SFileSpec(FromUtf8("/old/place/song.seq")), map,
                                            &relocated, 101, SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr,
                                            nullptr));
    EXPECT_TRUE(relocated);
    ASSERT_NE(map[SString(u"1")], nullptr);
    EXPECT_EQ(map[SString(u"1")]->GetFile(), moved);
    EXPECT_TRUE(map[SString(u"1")]->IsOpened());

    XmlDocument empty;
    EXPECT_FALSE(Registry().LoadFilesFromXML(&empty.Db(), empty.Root(), SFileSpec(), map, nullptr, 101,
                                             SSoundFileFlags(SSoundFileFlags::eProjectFile), nullptr, nullptr));
    EXPECT_FALSE(Registry().SaveFilesToXML(&empty.Db(), nullptr, map, false, 101,
                                           SSoundFileFlags(SSoundFileFlags::eProjectFile)));
    EXPECT_FALSE(Registry().SaveFilesToXML(nullptr, empty.Root(), map, false, 101,
                                           SSoundFileFlags(SSoundFileFlags::eProjectFile)));
}
} // namespace

} // namespace sound_file_mgr_xml_test
