/*
 * Checks how a byte buffer is split into typed boxes and that sizes which do not fit are refused.
 * The helpers build big-endian headers and join them with data, and BoxReaderWalk reads the result
 * from memory as the top level of a file. The reader is also run over an explicit range and over
 * the children of a box, where other bounds and end rules apply.
 */
#include <gtest/gtest.h>

#include <vector>

#include "media/LegacyMovieFixture.h"
#include "media/movie/SBoxReader.h"

using legacymovie::Bytes;
using legacymovie::Code;

namespace
{
void BoxReaderPut32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// The size counts these 8 header bytes too. It is written as given, whatever data follows, which
// lets the tests state sizes that are wrong.
Bytes Header(uint32_t size, uint32_t type)
{
    Bytes out;
    BoxReaderPut32(out, size);
    BoxReaderPut32(out, type);
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

int BoxReaderWalk(const Bytes& bytes, std::vector<SBox>& boxes)
{
    const SMemoryBoxSource source(bytes);
    return SBoxReader(source).ReadTopLevel(boxes);
}
} // namespace

TEST(SBoxReader, WalksBoxesOfEverySizeForm)
{
    // A plain box, one with a 64-bit size, QuickTime's zero terminator is not a box, and a
    // last box of size 0 that runs to the end.
    Bytes wide = Header(1, Code("mdat"));
    BoxReaderPut32(wide, 0);
    BoxReaderPut32(wide, 16 + 3);
    wide.insert(wide.end(), {1, 2, 3});
    const Bytes bytes = Concat({Header(12, Code("free")), {9, 9, 9, 9}, wide, Header(0, Code("moov")), {7, 7}});

    std::vector<SBox> boxes;
    ASSERT_EQ(0, BoxReaderWalk(bytes, boxes));
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(Code("free"), boxes[0].type);
    EXPECT_EQ(12u, boxes[0].size);
    EXPECT_EQ(Code("mdat"), boxes[1].type);
    EXPECT_EQ(16u, boxes[1].headerSize);
    EXPECT_EQ(3u, boxes[1].DataSize());
    EXPECT_EQ(Code("moov"), boxes[2].type);
    // The stored size is 0; the reader reports the real one, 8 bytes of header and the 2 left in
    // the buffer.
    EXPECT_EQ(10u, boxes[2].size);

    const SMemoryBoxSource source(bytes);
    std::vector<unsigned char> data;
    ASSERT_EQ(0, SBoxReader(source).ReadData(boxes[1], data, 3));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), data);
    // The last argument is the most data the caller accepts. The vector still holds the 3 bytes
    // read before, and a refused read must empty it.
    EXPECT_EQ(SBoxReader::kInvalidMovie, SBoxReader(source).ReadData(boxes[1], data, 2)) << "above the limit";
    EXPECT_TRUE(data.empty());

    // Inside a box a short run of zeros ends the list; at the top of a file it is what a cut leaves.
    const Bytes terminatedList = Concat({Header(8, Code("Enam")), {0, 0, 0, 0}});
    const SMemoryBoxSource list(terminatedList);
    std::vector<SBox> terminated;
    EXPECT_EQ(0, SBoxReader(list).ReadBoxes(0, terminatedList.size(), terminated));
    EXPECT_EQ(1u, terminated.size());
    EXPECT_EQ(SBoxReader::kInvalidMovie, BoxReaderWalk(terminatedList, terminated));
}

TEST(SBoxReader, SizesThatDoNotFitAreErrorsNotReadsPastTheEnd)
{
    Bytes truncatedWide = Header(1, Code("mdat"));
    BoxReaderPut32(truncatedWide, 0);
    BoxReaderPut32(truncatedWide, 1000);
    Bytes shortWide = Header(1, Code("mdat"));
    BoxReaderPut32(shortWide, 0);
    Bytes tinyWide = Header(1, Code("mdat"));
    BoxReaderPut32(tinyWide, 0);
    // 8 would do for a plain box, but the header with a 64-bit size already takes 16.
    BoxReaderPut32(tinyWide, 8);

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"size below the header", Concat({Header(7, Code("free")), {0, 0, 0, 0}})},
        {"size past the end", Concat({Header(100, Code("free")), {0, 0}})},
        {"second box past the end", Concat({Header(8, Code("free")), Header(9, Code("free"))})},
        {"64-bit size past the end", truncatedWide},
        {"64-bit size with no room for it", shortWide},
        {"64-bit size below its header", tinyWide},
        {"stray bytes after the last box", Concat({Header(8, Code("free")), {0, 0, 1}})},
    };
    for (const Case& c : cases)
    {
        std::vector<SBox> boxes;
        EXPECT_EQ(SBoxReader::kInvalidMovie, BoxReaderWalk(c.bytes, boxes)) << c.what;
    }

    // Children are checked against their parent, not the file.
    const Bytes nested = Concat({Header(16, Code("moov")), Header(12, Code("mvhd")), {0, 0, 0, 0}, {0, 0, 0, 0}});
    std::vector<SBox> top;
    ASSERT_EQ(0, BoxReaderWalk(nested, top));
    const SMemoryBoxSource source(nested);
    std::vector<SBox> children;
    EXPECT_EQ(SBoxReader::kInvalidMovie, SBoxReader(source).ReadChildren(top[0], children));
    EXPECT_EQ(SBoxReader::kInvalidMovie, SBoxReader(source).ReadBoxes(0, nested.size() + 1, children));
}
