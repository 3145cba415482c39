/*
 * Checks one sound file object at a time, built directly by the tests rather than obtained from a
 * registry. The flag test needs no file at all; the others follow a source's state from default
 * construction through layers, stretch, blocking and opening. Display names get the most
 * attention, because they may come from an explicit name, the blocking's cue or the opened file,
 * with a stretch description appended. Only the opening test touches disk, using small generated
 * audio files in a temporary tree.
 */
#include "sequence/SequenceFixture.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "foundation/text/SText.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
using SoundFileTest = SequenceFixture;

TEST_F(SoundFileTest, OnlyOrdinaryProjectFilesThatAreNoHitFilesAreListedInTheBin)
{
    // The two answers are independent: 0x1 is listed and kept open, adding 0x100 takes it out of
    // the bin but leaves it open, and 0x100 alone gives neither.
    const struct
    {
        std::uint32_t flags;
        bool inBin, keptOpen;
    } cases[] = {{0x101, false, true}, {0x100, false, false}, {0x1, true, true},  {0x9, true, true},
                 {0x200, false, false}, {0x2, false, true},   {0x80, false, true}, {0x0, false, false}};
    for (const auto& c : cases)
    {
        const SSoundFileFlags flags(c.flags);
        EXPECT_EQ(SBinFiles::IsBinFile(flags), c.inBin) << std::hex << c.flags;
        EXPECT_EQ(flags.IsKeptOpen(), c.keptOpen) << std::hex << c.flags;
    }
    SSoundFileFlags flags;
    EXPECT_TRUE(flags.SetFlag(SSoundFileFlags::eCountedUse | SSoundFileFlags::eAcceptPreview, true));
    EXPECT_EQ(flags.GetUsageFlags(), static_cast<std::uint32_t>(SSoundFileFlags::eCountedUse))
        << "the request bit is never stored";
    // The result tells whether stored bits changed, so the request bit alone yields false, while
    // clearing counted use yields true and leaves no bit that keeps the file open.
    EXPECT_FALSE(flags.SetFlag(SSoundFileFlags::eAcceptPreview, true));
    EXPECT_TRUE(flags.SetFlag(SSoundFileFlags::eCountedUse, false));
    EXPECT_FALSE(flags.IsKeptOpen());
}

TEST_F(SoundFileTest, ChildLayers)
{
    SSoundFile plain;
    EXPECT_EQ(plain.NumberOfChildLayers(), 0u);
    EXPECT_FALSE(plain.IsMultiLayerParentFile());
    EXPECT_EQ(plain.GetLayerName(1), SString());

    SSoundFile parent;
    SSoundFile::FileVector& layers = parent.GetCreateFileVector();
    EXPECT_FALSE(parent.IsMultiLayerParentFile()) << "an empty vector makes no multi-layer file";
    EXPECT_EQ(&parent.GetCreateFileVector(), &layers) << "made once";
    for (const char16_t* name : {u"Drums", u"Bass"})
    {
        layers.push_back(std::make_shared<SSoundFile>());
        layers.back()->SetDisplayName(SString(name));
        // Numbered after the push, so size() gives 1 for Drums and 2 for Bass, matching the
        // 1-based numbers GetLayerName takes.
        layers.back()->SetLayerNumber(static_cast<long>(layers.size()));
    }
    EXPECT_TRUE(parent.IsMultiLayerParentFile());
    EXPECT_EQ(parent.NumberOfChildLayers(), 2u);
    // Both ends are probed: 0 and 3 lie just outside the two layers and give an empty name instead
    // of failing.
    const struct
    {
        unsigned long n;
        const char16_t* name;
    } cases[] = {{0, u""}, {1, u"Drums"}, {2, u"Bass"}, {3, u""}};
    for (const auto& c : cases)
        EXPECT_EQ(parent.GetLayerName(c.n), SString(c.name)) << c.n;
}

TEST_F(SoundFileTest, DisplayNameShowsTheStretchAtTheCuesTempo)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    XmlDocument doc(u"Library");
    ASSERT_TRUE(doc.Parse(R"(<Library><Cue UID="17" name="Open Road"><Blocking bpm="120"/></Cue></Library>)"));
    // The files below receive this object's address, so it is declared before them and outlives
    // them.
    SCueBlockingInfo blocking(&doc.Db(), doc.Find(u"/Library/Cue"), nullptr);

    SSoundFile original;
    original.SetBlocking(&blocking);
    EXPECT_EQ(original.GetDisplayName(), SString(u"Open Road")) << "ratio 1.0 and pitch 0 show the cue alone";

    SSoundFile stretched;
    stretched.SetTempoRatio(0.9f);
    stretched.SetBlocking(&blocking);
    EXPECT_EQ(stretched.GetDisplayName(), SString(u"Open Road ") + stretched.GetDescriptionGivenTempo(120.0f));
    // Pins the literal text as well, since the check above builds its expectation with the same
    // description method. The 120 is the blocking's bpm, shown unscaled at ratio 0.9.
    EXPECT_EQ(stretched.GetDisplayName(), SString(u"Open Road Tempo: 120"));

    // Pitch alone is enough to add a description; with no blocking to supply a tempo, the name
    // matches the one described for tempo 0.
    SSoundFile pitchedWithoutBlocking;
    pitchedWithoutBlocking.SetDisplayName(SString(u"Take"));
    pitchedWithoutBlocking.SetPitchShift(-2);
    EXPECT_EQ(pitchedWithoutBlocking.GetDisplayName(),
              SString(u"Take ") + pitchedWithoutBlocking.GetDescriptionGivenTempo(0.0f));
    SText::Get()->Close();
}

TEST_F(SoundFileTest, OpeningProbesTheFileThroughTheEngine)
{
    TempTree tree;
    // The expected lengths are frames over rate: 22050 / 44100 = 0.5 s here and 4800 / 48000 = 0.1
    // s for the library file.
    ASSERT_TRUE(WriteAudioFile(tree.Path("take.wav"), AudioFileKind::Wav, 44100, 2, 22050, SineSignal(44100, 220)));
    ASSERT_TRUE(WriteAudioFile(tree.Path("cue.lib"), AudioFileKind::Sdtw, 48000, 1, 4800, SineSignal(48000, 440)));
    // The extension promises audio but the content is text, so this must fail on probing, with a
    // different error from the missing file's.
    tree.Write("notes.wav", "this is no audio");
    const std::string libraryBytes = TempTree::Read(tree.Path("cue.lib"));

    const struct
    {
        const char* name;
        short error;
        bool opened;
        long rate;
        double length;
    } cases[] = {{"take.wav", 0, true, 44100, 0.5},
                 {"cue.lib", 0, true, 48000, 0.1},
                 {"notes.wav", 1, false, 0, 0.0},
                 {"gone.wav", 2, false, 0, 0.0}};
    for (const auto& c : cases)
    {
        // A fresh object per row keeps one result from leaking into the next. Even a failed open
        // records the path and takes its name from it, while rate and length stay zero.
        SSoundFile file;
        EXPECT_EQ(file.Open(tree.Spec(c.name)), c.error) << c.name;
        EXPECT_EQ(file.IsOpened(), c.opened) << c.name;
        EXPECT_EQ(file.GetSampleRate(), c.rate) << c.name;
        EXPECT_EQ(file.GetFileLength(), STime(c.length)) << c.name;
        EXPECT_EQ(file.GetFile(), tree.Spec(c.name)) << c.name;
        EXPECT_EQ(file.GetDisplayName(), FromUtf8(c.name)) << "named after the file";
    }
    EXPECT_EQ(TempTree::Read(tree.Path("cue.lib")), libraryBytes) << "a library file is never rewritten";
    EXPECT_EQ(FileMagic(tree.Path("cue.lib")), "SDTW");

    SSoundFile named;
    named.SetDisplayName(SString(u"Kept"));
    named.Open(tree.Spec("take.wav"));
    EXPECT_EQ(named.GetDisplayName(), SString(u"Kept")) << "a name given before opening stays";
}

TEST_F(SoundFileTest, FilesOwnBlocksDoNotNeedToCountAsUsers)
{
    SSoundFile file;
    EXPECT_EQ(file.GetRefCount(), 0);
    EXPECT_EQ(&file.IncrementRefCount(), &file);
    EXPECT_EQ(file.GetRefCount(), 1);
    // Falling back to 0 must not destroy the object: it is a local variable and is still used
    // below.
    file.DecrementRefCount();
    EXPECT_EQ(file.GetRefCount(), 0);
    // The block track is there without opening anything, as an empty edit track.
    EXPECT_EQ(file.GetBlockTrack().GetClass(), SSeqTrackBase::eTrackClassEdit);
    EXPECT_TRUE(file.GetBlockTrack().IsEmpty());
    EXPECT_FALSE(file.HasBlocking());
}
} // namespace
