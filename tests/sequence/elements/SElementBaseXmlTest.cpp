/*
 * Checks how elements are written to XML and read back. Save writes an element under the
 * document's root and hands back its node, and the tests then look at the node's children or load
 * it into another element. A map from key texts to sound files links the two directions: writing
 * looks up the key of the element's file, and loading uses the key to find the file again. Values
 * are compared both as text and as loaded numbers, also under a locale with a decimal comma.
 */
#include "sequence/SequenceFixture.h"

#include <clocale>
#include <string>

#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using ElementXmlTest = SequenceFixture;

/** Saves the element under the document's root and returns its `Element` node. */
DOMNode* Save(XmlDocument& doc, SElementBase& element, SSoundFileMap& files)
{
    // The first argument gives the direction: false writes the element, true loads it.
    EXPECT_TRUE(element.Serialize(false, &doc.Db(), doc.Root(), files, 101));
    // A test may save several elements into one document, and last() picks the one just written.
    return doc.Find(u"/Project/Element[last()]");
}

TEST_F(ElementXmlTest, UnityGainAndNoFadesWriteNoVolumeOrFadeNodes)
{
    XmlDocument doc;
    SSoundFileMap files;
    auto e = Clip(6.0);
    e->SetStart(2.0);
    DOMNode* node = Save(doc, *e, files);
    ASSERT_NE(node, nullptr);
    // Optional values are left out when they hold their default, and the index is left out because
    // this clip has no sound file.
    for (const char16_t* absent : {u"volume", u"fadeLeft", u"fadeRight", u"SoundFileIndex"})
        EXPECT_EQ(doc.Db().FindOneOf(SString(absent), node), nullptr) << SString(absent).GetMultiByteString();
    EXPECT_EQ(doc.Db().GetAttributeString(SString(u"type"), node), SString(u"FileBlock"));
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/Element/start")), SString(u"2.0000000000"));

    auto loaded = Clip();
    // Gives the target a gain of its own first. A missing volume node cannot be told from unity
    // gain, so loading into an element that is already in use keeps its old gain; only a new
    // element ends up at 1.0.
    loaded->SetBlockVolume(0.3f);
    ASSERT_TRUE(loaded->Serialize(true, &doc.Db(), node, files, 101));
    EXPECT_EQ(loaded->GetBlockVolume(), 0.3f) << "no volume node leaves the gain alone";
    auto fresh = Clip();
    ASSERT_TRUE(fresh->Serialize(true, &doc.Db(), node, files, 101));
    EXPECT_EQ(fresh->GetBlockVolume(), 1.0f);
    EXPECT_EQ(fresh->GetLeftFadeLength(), STime(0.0));
    EXPECT_EQ(fresh->GetRightFadeLength(), STime(0.0));
    EXPECT_EQ(fresh->GetStart(), STime(2.0));
    EXPECT_EQ(fresh->GetDuration(), STime(6.0));
}

TEST_F(ElementXmlTest, AudioKindsWriteLengthDurationFlagsAndTheirFileIndex)
{
    XmlDocument doc;
    SSoundFile first, second;
    // The keys are the texts that appear in SoundFileIndex, so the second file is written as "2".
    SSoundFileMap files{{SString(u"1"), &first}, {SString(u"2"), &second}};
    auto e = Clip(8.0);
    e->SetSourceFile(&second);
    // The top bit is set on purpose. Read as a signed 32-bit number, 0x80000010 is -2147483648 +
    // 16 = -2147483632, and loading must turn that back into the same unsigned flags.
    e->SetFlags(0x80000010u);
    e->SetBlockVolume(0.5f);
    e->SetLeftFadeLength(1.25);
    DOMNode* node = Save(doc, *e, files);
    ASSERT_NE(node, nullptr);
    SXMLDatabase& db = doc.Db();
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/length")), SString(u"8.0000000000"));
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/duration")), SString(u"8.0000000000"));
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/flags")), SString(u"-2147483632")) << "written as %d";
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/SoundFileIndex")), SString(u"2"));
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/volume")), SString(u"0.5000000000"));
    EXPECT_EQ(db.GetValueString(SString(u"/Project/Element/fadeLeft")), SString(u"1.2500000000"));

    auto loaded = Clip();
    ASSERT_TRUE(loaded->Serialize(true, &db, node, files, 101));
    EXPECT_EQ(loaded->GetSourceFile(), &second);
    // The saved element and the loaded one both use the file now.
    EXPECT_EQ(second.GetRefCount(), 2);
    EXPECT_EQ(loaded->GetElementFlags(), 0x80000010u);
    EXPECT_EQ(loaded->GetBlockVolume(), 0.5f);
    EXPECT_EQ(loaded->GetLeftFadeLength(), STime(1.25));

    // A file the map does not hold: the element gets no source, and the key is remembered.
    SSoundFileMap other{{SString(u"1"), &first}};
    auto orphan = Clip();
    // Loading still succeeds with the file missing. The map is changed by the call: it held only
    // "1" before and has an entry for "2" afterwards, so it cannot be const or be assumed to keep
    // its size.
    ASSERT_TRUE(orphan->Serialize(true, &db, node, other, 101));
    EXPECT_EQ(orphan->GetSourceFile(), nullptr);
    EXPECT_EQ(other.count(SString(u"2")), 1u);
    loaded->SetSourceFile(nullptr);
    e->SetSourceFile(nullptr);
}

TEST_F(ElementXmlTest, FilesOwnBlocksAndUnknownFilesGetNoIndexOrAnEmptyOne)
{
    XmlDocument doc;
    SSoundFile file, unlisted;
    SSoundFileMap files{{SString(u"1"), &file}};
    auto own = Clip(3.0);
    own->SetSourceFile(&file);
    // The element now lies on the block track of the very file it plays. The file is clear from
    // that place, so no index is written.
    file.GetBlockTrack().AddElement(own, 0.0);
    DOMNode* ownNode = Save(doc, *own, files);
    EXPECT_EQ(doc.Db().FindOneOf(SString(u"SoundFileIndex"), ownNode), nullptr);

    auto elsewhere = Clip(3.0);
    // This file is not in the map, so no key can be found. The node is still written, but empty,
    // which differs from the missing node above.
    elsewhere->SetSourceFile(&unlisted);
    DOMNode* elsewhereNode = Save(doc, *elsewhere, files);
    ASSERT_NE(doc.Db().FindOneOf(SString(u"SoundFileIndex"), elsewhereNode), nullptr);
    EXPECT_EQ(doc.Db().GetChildNodeText(doc.Db().FindOneOf(SString(u"SoundFileIndex"), elsewhereNode)), SString());
    // File and element refer to each other here, so both ties are undone while both still exist.
    file.GetBlockTrack().ClearElements();
    own->SetSourceFile(nullptr);
    elsewhere->SetSourceFile(nullptr);
}

TEST_F(ElementXmlTest, MarkerNodeCarriesNoAudioValues)
{
    XmlDocument doc;
    SSoundFileMap files;
    SElementMarker marker;
    marker.SetStart(12.5);
    marker.SetName(SString(u"Verse"));
    DOMNode* node = Save(doc, marker, files);
    ASSERT_NE(node, nullptr);
    // These values belong to the audio kinds. A marker is written without them, even as zeros.
    for (const char16_t* absent : {u"length", u"duration", u"flags", u"SoundFileIndex"})
        EXPECT_EQ(doc.Db().FindOneOf(SString(absent), node), nullptr) << SString(absent).GetMultiByteString();
    EXPECT_EQ(doc.Db().GetAttributeString(SString(u"type"), node), SString(u"Marker"));
}

TEST_F(ElementXmlTest, ElementRoundTripsByteForByte)
{
    SSoundFile file;
    SSoundFileMap files{{SString(u"1"), &file}};
    auto e = Clip(7.3);
    // One third has no exact form with ten decimals. The first save rounds it to 0.3333333333, and
    // the value loaded from that must give the same digits again, which is why texts are compared
    // and not the original numbers.
    e->SetStart(1.0 / 3.0);
    e->SetSourceFile(&file);
    // Holds characters that XML must escape and letters outside ASCII, so both the escaping and
    // the encoding are put to the test.
    e->SetName(SString(u"Drums & Bass <take 2> \u00e9t\u00e9"));
    e->SetEnabled(false);
    e->SetSelected(true);
    e->SetLeftFadeLength(0.7);
    e->SetRightFadeLength(2.25);
    // As a float this is about 0.699999988. Ten decimals keep enough digits to find the same float
    // again.
    e->SetBlockVolume(0.7f);
    e->SetFlags(0x10041);

    XmlDocument first;
    Save(first, *e, files);
    const std::string text = first.Text();

    XmlDocument second;
    // Going through the text makes the parser undo the escapes, which loading straight from the
    // first document would skip.
    ASSERT_TRUE(second.Parse(text));
    auto loaded = Clip();
    ASSERT_TRUE(loaded->Serialize(true, &second.Db(), second.Find(u"/Project/Element"), files, 101));
    XmlDocument third;
    Save(third, *loaded, files);
    EXPECT_EQ(third.Text(), text);
    EXPECT_EQ(loaded->GetName(false), e->GetName(false));
    EXPECT_FALSE(loaded->IsEnabled());
    EXPECT_TRUE(loaded->IsSelected());
    loaded->SetSourceFile(nullptr);
    e->SetSourceFile(nullptr);
}

/** Switches the numeric locale for a scope to one that writes a decimal comma, when one is installed. */
class CommaLocale
{
public:
    // Tries several spellings because installed locales and their names differ between systems.
    // The object stays inactive when none of them fits.
    CommaLocale()
    {
        // A null name only asks for the current locale. The result is copied because later
        // setlocale calls may overwrite the returned text.
        m_Saved = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"})
            if (std::setlocale(LC_ALL, name) != nullptr)
            {
                // The name alone does not prove that a comma is used, so the active locale is
                // asked.
                m_Active = std::localeconv()->decimal_point[0] == ',';
                if (m_Active)
                    return;
            }
        // A locale without a comma may have been set by the loop, so the earlier one is put back.
        std::setlocale(LC_ALL, m_Saved.c_str());
    }
    // The locale belongs to the whole process. Restoring it here also covers a test that is
    // skipped or left early by a failed assertion.
    ~CommaLocale() { std::setlocale(LC_ALL, m_Saved.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool IsActive() const { return m_Active; }

private:
    std::string m_Saved;
    bool m_Active = false;
};

TEST_F(ElementXmlTest, NumbersAreWrittenAndReadWithADecimalPointWhateverTheLocale)
{
    CommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    char printed[32];
    // Shows that C formatting really uses the comma. Otherwise the checks below could pass without
    // testing anything.
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5") << "the locale is in effect";

    XmlDocument doc;
    SSoundFileMap files;
    auto e = Clip(12.5);
    // This start, the duration of 12.5 and the gain of 0.25 are exact in binary, so the loaded
    // values can be compared without a tolerance.
    e->SetStart(3.75);
    e->SetBlockVolume(0.25f);
    e->SetSelected(true);
    Save(doc, *e, files);
    const std::string text = doc.Text();
    EXPECT_NE(text.find("<start>3.7500000000</start>"), std::string::npos) << text;
    EXPECT_NE(text.find("<duration>12.5000000000</duration>"), std::string::npos) << text;
    EXPECT_NE(text.find("<volume>0.2500000000</volume>"), std::string::npos) << text;
    EXPECT_NE(text.find("selected=\"true\""), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << text;

    auto loaded = Clip();
    ASSERT_TRUE(loaded->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    // C number parsing under this locale would stop at the point and give 3.
    EXPECT_EQ(loaded->GetStart().GetSeconds(), 3.75);
    EXPECT_EQ(loaded->GetDuration().GetSeconds(), 12.5);
    EXPECT_EQ(loaded->GetBlockVolume(), 0.25f);
}
} // namespace
