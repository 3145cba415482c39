/*
 * Checks that the platform layer names itself exactly "Linux", compared by content.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Platform.h"

TEST(Platform, NamesLinux)
{
    EXPECT_EQ(std::string("Linux"), platform::Name());
}
