#pragma once
// The timeline's rows as the tests read them: the header column's rows as text, and both
// stacks checked pair by pair.

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/SString.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "timeline/lanes/STimelineViewElements.h"

namespace headers
{
/** "G name" for a group row, "A name" for an audio row, a layer row indented by "-". */
inline std::string RowsText(const STimelineViewInfo& headers)
{
    std::string rows;
    for (long i = 0; i < headers.GetItemCount(); ++i)
    {
        const STimelineLabelItem* header = headers.GetHeader(i);
        if (!rows.empty())
            rows += "|";
        if (header->GetParentHeader() != nullptr)
            rows += "-";
        rows += header->GetType() == kTimelineItemGroup ? "G " : "A ";
        rows += Utf8(header->GetDisplayText());
    }
    return rows;
}

/** Row i of both stacks is the same track: joined both ways, of one type, at one place and height. */
inline ::testing::AssertionResult RowsPaired(const STimelineViewInfo& headers, const STimelineViewElements& lanes)
{
    if (headers.GetItemCount() != lanes.GetItemCount())
        return ::testing::AssertionFailure() << headers.GetItemCount() << " headers beside " << lanes.GetItemCount()
                                             << " lanes";
    for (long i = 0; i < headers.GetItemCount(); ++i)
    {
        const STimelineLabelItem* header = headers.GetHeader(i);
        const auto* lane = dynamic_cast<const STimelineElementItem*>(lanes.GetItemFromPos(i));
        if (header == nullptr || lane == nullptr)
            return ::testing::AssertionFailure() << "row " << i << " is no header and lane";
        if (header->GetLaneItem() != lane || lane->GetHeader() != header)
            return ::testing::AssertionFailure() << "row " << i << ": header and lane are not each other's";
        if (header->GetType() != lane->GetType())
            return ::testing::AssertionFailure() << "row " << i << ": types " << header->GetType() << " and "
                                                 << lane->GetType();
        if (header->GetTop() != lane->GetTop() || header->GetHeight() != lane->GetHeight())
            return ::testing::AssertionFailure()
                   << "row " << i << ": header at " << header->GetTop() << " (" << header->GetHeight()
                   << ") beside lane at " << lane->GetTop() << " (" << lane->GetHeight() << ")";
    }
    return ::testing::AssertionSuccess();
}
} // namespace headers
