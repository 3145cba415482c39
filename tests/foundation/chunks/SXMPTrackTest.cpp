/*
 * Builds marker tracks with SXMPTrack, turns them into XMP packets and parses those with the
 * exempi toolkit, so that the checks look at properties and array kinds and not at raw text. Each
 * packet goes from GenerateXMP into a PacketReader, whose Text and Count look up one path at a
 * time. Marker identifiers change from packet to packet, so IsGuid checks only their shape and
 * MaskGuids removes them before two packets are compared. The frame test skips the packet and
 * reads the markers straight from the track.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include "foundation/chunks/SXMPTrack.h"

namespace
{
constexpr const char* NS_DM = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";
// Eight, four, four and twelve lowercase hexadecimal digits joined by single hyphens.
bool IsGuid(const std::string& text)
{
    // 8 + 4 + 4 + 12 digits and three hyphens make 31 characters. Checking the length first leaves
    // the loop only the characters to judge.
    if (text.size() != 31)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool hyphen = i == 8 || i == 13 || i == 18;
        const char c = text[i];
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The text with every identifier replaced by "G".
std::string MaskGuids(const std::string& text)
{
    std::string masked;
    for (size_t i = 0; i < text.size();)
    {
        // Near the end substr returns fewer than 31 characters, which IsGuid refuses, so the tail
        // is copied character by character.
        if (IsGuid(text.substr(i, 31)))
        {
            masked += 'G';
            i += 31;
        }
        else
            masked += text[i++];
    }
    return masked;
}

// Reads a packet back through the toolkit, as a video editor would.
class PacketReader
{
public:
    explicit PacketReader(const std::string& packet)
    {
        // xmp_init has to run before the other toolkit calls; the destructor pairs it with
        // xmp_terminate, after the packet is freed.
        xmp_init();
        m_Xmp = xmp_new(packet.data(), packet.size());
    }
    ~PacketReader()
    {
        if (m_Xmp)
            xmp_free(m_Xmp);
        xmp_terminate();
    }
    bool Parsed() const { return m_Xmp != nullptr; }

    std::string Text(const std::string& path, uint32_t* options = nullptr) const
    {
        XmpStringPtr value = xmp_string_new();
        // The characters belong to value, so they are copied into text before value is freed.
        // "<missing>" keeps an absent property apart from one that is present but empty.
        std::string text = xmp_get_property(m_Xmp, NS_DM, path.c_str(), value, options) ? xmp_string_cstr(value) : "<missing>";
        xmp_string_free(value);
        return text;
    }
    int Count(const std::string& path) const
    {
        int count = 0;
        // XMP arrays count from 1. With two items the loop finds [1] and [2], fails on [3] and
        // returns 2; an absent array gives 0, just like an empty one.
        while (xmp_has_property(m_Xmp, NS_DM, (path + "[" + std::to_string(count + 1) + "]").c_str()))
            ++count;
        return count;
    }

private:
    XmpPtr m_Xmp = nullptr;
};

TEST(SXMPTrack, PacketHoldsTheTrackAndItsMarkersInOrder)
{
    SXMPTrack track(48000);
    track.AddMarker(1.5, "Intro");
    track.AddMarker(10.0, "Out <&> \xc3\xa9");
    std::string packet;
    ASSERT_TRUE(track.GenerateXMP(packet));
    EXPECT_EQ(packet.rfind("<?xpacket begin=", 0), 0u);

    PacketReader reader(packet);
    ASSERT_TRUE(reader.Parsed());
    uint32_t options = 0;
    reader.Text("Tracks", &options);
    EXPECT_TRUE(XMP_IS_PROP_ARRAY(options) && XMP_IS_ARRAY_UNORDERED(options));
    EXPECT_EQ(reader.Count("Tracks"), 1);
    EXPECT_EQ(reader.Text("Tracks[1]/xmpDM:trackName"), "Comment");
    EXPECT_EQ(reader.Text("Tracks[1]/xmpDM:trackType"), "Comment");
    EXPECT_EQ(reader.Text("Tracks[1]/xmpDM:frameRate"), "f48000");
    reader.Text("Tracks[1]/xmpDM:markers", &options);
    EXPECT_TRUE(XMP_IS_ARRAY_ORDERED(options));
    ASSERT_EQ(reader.Count("Tracks[1]/xmpDM:markers"), 2);

    // Start times are frames: 1.5 s * 48000 = 72000 and 10.0 s * 48000 = 480000. The second name
    // must survive XML escaping and UTF-8 unchanged.
    const struct { const char* startTime; const char* name; } expected[] = {{"72000", "Intro"}, {"480000", "Out <&> \xc3\xa9"}};
    std::string guids[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string marker = "Tracks[1]/xmpDM:markers[" + std::to_string(i + 1) + "]/xmpDM:";
        EXPECT_EQ(reader.Text(marker + "startTime"), expected[i].startTime);
        EXPECT_EQ(reader.Text(marker + "name"), expected[i].name);
        EXPECT_EQ(reader.Count(marker + "cuePointParams"), 1);
        EXPECT_EQ(reader.Text(marker + "cuePointParams[1]/xmpDM:key"), "marker_guid");
        guids[i] = reader.Text(marker + "cuePointParams[1]/xmpDM:value");
        EXPECT_TRUE(IsGuid(guids[i])) << guids[i];
    }
    EXPECT_NE(guids[0], guids[1]);
}

TEST(SXMPTrack, PacketsOfTheSameMarkersDifferOnlyInTheirIdentifiers)
{
    SXMPTrack track(44100);
    track.AddMarker(0.0, "A");
    track.AddMarker(2.25, "B");
    std::string first, second;
    ASSERT_TRUE(track.GenerateXMP(first));
    ASSERT_TRUE(track.GenerateXMP(second));
    // One unchanged track gives two different packets, so identifiers are made anew on each call
    // and cannot serve to recognise a marker later.
    EXPECT_NE(first, second);
    EXPECT_EQ(MaskGuids(first), MaskGuids(second));
}

TEST(SXMPTrack, FramesTruncateTowardZero)
{
    // 0.00002 s * 44100 is 0.882 and gives frame 0, not 1. Ten hours at 96000 give 3456000000,
    // which no longer fits in 32 bits.
    const struct { int rate; double seconds; long frame; } cases[] = {
        {1, 0.99999, 0}, {48000, 1.5, 72000}, {44100, 0.00002, 0}, {96000, 36000.0, 3456000000L}, {48000, -0.5, -24000},
    };
    for (const auto& c : cases)
    {
        SXMPTrack track(c.rate);
        track.AddMarker(c.seconds, "m");
        EXPECT_EQ(track.GetMarkers().at(0).GetFrame(), c.frame) << c.rate << " " << c.seconds;
    }
}

TEST(SXMPTrack, TrackWithoutMarkersHasAnEmptyArray)
{
    SXMPTrack track(22050);
    std::string packet;
    ASSERT_TRUE(track.GenerateXMP(packet));
    PacketReader reader(packet);
    ASSERT_TRUE(reader.Parsed());
    EXPECT_EQ(reader.Text("Tracks[1]/xmpDM:frameRate"), "f22050");
    EXPECT_EQ(reader.Count("Tracks[1]/xmpDM:markers"), 0);
    // Count is 0 for a missing array too, so this check is what proves that the empty array was
    // written.
    EXPECT_NE(reader.Text("Tracks[1]/xmpDM:markers"), "<missing>");
}
} // namespace
