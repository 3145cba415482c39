// The atom walkers of legacy projects: stepping through an array, and the marker list with its
// own container's tags and its markers' values.
#include "project/legacy/SMarkersQVR3.h"

#include <gtest/gtest.h>

#include "media/LegacyMovieFixture.h"

namespace
{
using legacymovie::Code;

// Parses the bytes into a container for the list under test. A parse error is recorded with EXPECT
// because the fatal ASSERT macros cannot be used in a function that returns a value, so the test
// runs on with whatever Parse left.
std::shared_ptr<SAtomContainer> ContainerOf(const legacymovie::Bytes& bytes)
{
    std::shared_ptr<SAtomContainer> container;
    EXPECT_EQ(SAtomContainer::Parse(bytes.data(), bytes.size(), container), 0);
    return container;
}

TEST(SAtomArray2, NextStepsFromTheFirstElementToTheEndAndStartsOverFromAnInvalidIndex)
{
    SAtomArray2 list(Code("list"));
    list.SetContainer(ContainerOf(legacymovie::ArrayContainer(
                          {{legacymovie::Param::Long(Code("vers"), 1)}, {legacymovie::Param::Long(Code("vers"), 2)}})),
                      true);
    ASSERT_EQ(list.GetCount(), 2);
    // Indexes count from 1, and the first Next moves onto element 1 rather than past it.
    for (long expected : {1L, 2L})
    {
        SAtomParams* element = list.Next();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(list.GetCurrentIndex(), expected);
        EXPECT_EQ(element->GetLongParam(Code("vers"), 1), expected);
    }
    EXPECT_EQ(list.Next(), nullptr) << "none past the end";
    // Reading through GetCurrent stays allowed here: it gives an element whose parameters read as
    // 0.
    EXPECT_EQ(list.GetCurrent().GetLongParam(Code("vers"), 1), 0) << "and no element is current";
    ASSERT_NE(list.Next(), nullptr) << "from an invalid index it starts at 1 again";
    EXPECT_EQ(list.GetCurrentIndex(), 1);

    // Without a container there is nothing to start over with, so Next gives null each time
    // instead of wrapping round to 1.
    SAtomArray2 empty(Code("list"));
    EXPECT_EQ(empty.Next(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);
}

TEST(SMarkersQVR3, ANewListIsTaggedAndAFilesMarkersReadAsSecondsNamesAndValues)
{
    SMarkersQVR3 fresh;
    EXPECT_EQ(fresh.GetLongParam(Code("VrsA"), 1), 512);
    EXPECT_EQ(fresh.GetLongParam(Code("VrsC"), 1), 0x10000);
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_EQ(fresh.GetSortKeyType(), Code("Msta"));
    EXPECT_TRUE(fresh.GetKeepSorted());

    SMarkersQVR3 markers;
    // Three kinds of record go through the same marker reader: a marker with name, start and
    // length, a volume point, and a record with no parameters at all.
    markers.SetContainer(ContainerOf(legacymovie::ArrayContainer(
                             {legacymovie::MarkerRecord("Spot \xc3\xa9", 1.5, 2), legacymovie::VolumeRecord(3, 128),
                              {}},
                             Code("list"), 0x10000)),
                         true);
    ASSERT_EQ(markers.GetCount(), 3);
    ASSERT_NE(markers.Next(), nullptr);
    EXPECT_EQ(Utf8(markers.GetCurrentMarker().GetName()), "Spot \xc3\xa9");
    EXPECT_NEAR(markers.GetCurrentMarker().GetStart().GetSeconds(), 1.5, 1e-9);
    EXPECT_NEAR(markers.GetCurrentMarker().GetLength().GetSeconds(), 2.0, 1e-9);
    ASSERT_NE(markers.Next(), nullptr);
    EXPECT_NEAR(markers.GetCurrentMarker().GetStart().GetSeconds(), 3.0, 1e-9);
    // A volume point is read as a marker too: its time is the start and its stored gain, here 128,
    // the start value, not yet divided by 256.
    EXPECT_EQ(markers.GetCurrentMarker().GetStartValue(), 128);
    ASSERT_NE(markers.Next(), nullptr) << "an atom without values reads as absent values";
    EXPECT_TRUE(markers.GetCurrentMarker().GetName().IsEmpty());
    EXPECT_EQ(markers.GetCurrentMarker().GetStartValue(), 0);
    // The record without values still counted as an element, so the end comes after the third step
    // and not before it.
    EXPECT_EQ(markers.Next(), nullptr);
}
} // namespace
