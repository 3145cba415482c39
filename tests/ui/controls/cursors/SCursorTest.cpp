/*
 * Calls the SCursor setters one after another on a single host component and compares the cursor
 * the host then reports with the expected JUCE standard cursor.
 */
#include <gtest/gtest.h>

#include "JuceHeader.h"
#include "ui/controls/cursors/SCursor.h"

namespace
{
TEST(SCursor, EachSetterGivesTheHostItsCursor)
{
    using Cursor = juce::MouseCursor;
    struct Case
    {
        void (*set)(juce::Component*);
        Cursor::StandardCursorType expected;
    };
    const Case cases[] = {{SCursor::SetOpenHandCursor, Cursor::PointingHandCursor},
                          {SCursor::SetResizeLeftRightCursor, Cursor::LeftRightResizeCursor},
                          {SCursor::SetResizeUpDownCursor, Cursor::UpDownResizeCursor},
                          {SCursor::SetNoCursor, Cursor::NoCursor},
                          {SCursor::SetArrowCursor, Cursor::NormalCursor}};
    // One host serves all the rows, so each setter also has to replace the cursor left by the row
    // before.
    juce::Component host;
    for (const Case& c : cases)
    {
        c.set(&host);
        EXPECT_EQ(host.getMouseCursor(), Cursor(c.expected)) << static_cast<int>(c.expected);
        c.set(nullptr);   // no host: nothing happens
    }
    EXPECT_EQ(SCursor::GetNoCursor(), Cursor(Cursor::NoCursor));
}
} // namespace
