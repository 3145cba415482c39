// Version tests, the command runner and the application's version number.
#include <gtest/gtest.h>

#include <string>

#include "foundation/system/MOSXUtil.h"
#include "foundation/system/SAppInfo.h"
#include "platform/system/SystemInfo.h"

namespace
{
SString MOSXUtilText(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

class SystemVersionTest : public testing::Test
{
protected:
    // Drops the pretended version so that it does not reach later tests.
    void TearDown() override { platform::SetProductVersionSource({}); }
    void Pretend(const std::string& version)
    {
        // The text is captured by copy because the source is called after this method has
        // returned.
        platform::SetProductVersionSource([version] { return version; });
    }
};
} // namespace

TEST_F(SystemVersionTest, ComparesDottedPartsAsNumbers)
{
    // "10.10" is at least "10.7" because 10 > 7, although it sorts lower as text. Equality looks
    // only at the parts the wanted version names, so 10.8.1 equals 10.8, but 10.8 has no third
    // part to meet 10.8.0 and fails both checks.
    const struct
    {
        const char* system;
        const char* wanted;
        bool atLeast;
        bool equal;
    } cases[] = {
        {"10.7", "10.7", true, true},     {"10.6.8", "10.7", false, false}, {"10.10", "10.7", true, false},
        {"10.8", "10.8.0", false, false}, {"10.8.1", "10.8", true, true},   {"10.8.5", "10.8", true, true},
        {"12", "10.4", true, false},      {"9", "10", false, false},        {"", "10.4", false, false},
    };
    for (const auto& c : cases)
    {
        Pretend(c.system);
        EXPECT_EQ(MOSXUtil::isSystemVersionAtLeast(MOSXUtilText(c.wanted)), c.atLeast) << c.system << " " << c.wanted;
        EXPECT_EQ(MOSXUtil::isSystemVersionEqual(MOSXUtilText(c.wanted)), c.equal) << c.system << " " << c.wanted;
    }
}

TEST(AppInfoTest, VersionNumberAndDefaults)
{
    // The values fit first part + second / 10 + third / 100, with a fourth part ignored. So 6.10.2
    // gives 6 + 1.0 + 0.02 = 7.02, above plain 7, and text without a number gives 0.
    const struct
    {
        const char* version;
        double number;
    } cases[] = {{"6", 6.0}, {"6.1", 6.1}, {"6.1.2.3", 6.12}, {"6.0.8", 6.08}, {"6.10.2", 7.02}, {"", 0.0}, {"x", 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SAppInfoBase::VersionNumber(MOSXUtilText(c.version)), c.number) << c.version;

    SAppInfo info;
    EXPECT_EQ(info.GetExportFilePrefix(), u"TWM_");
    EXPECT_EQ(info.GetAppMode(), 0);
    EXPECT_EQ(info.GetFlags().m_Flags, 0u);
    EXPECT_FALSE(info.GetRunModeInfo().m_bSilent);
    EXPECT_FALSE(info.GetVersionString().IsEmpty());
    info.SetVersionString(u"6.0.8");
    EXPECT_DOUBLE_EQ(info.GetVersion(), 6.08);
    EXPECT_EQ(info.GetCreator().Length(), 4u);
}

TEST(RunShellCommandTest, RunsTheProgramDirectlyAndReadsBothStreams)
{
    // Both texts are reused by the calls below; a successful run replaces what they held and does
    // not append to it.
    SString out, err;
    ASSERT_TRUE(MOSXUtil::runShellCommand(u"/bin/sh", {u"-c", u"printf 'out\\n'; printf 'err' >&2"}, &out, &err));
    EXPECT_EQ(out, u"out\n");
    EXPECT_EQ(err, u"err");

    // Arguments reach the program as they are: no shell reads them.
    const SString tricky = MOSXUtilText("a b; echo injected $(id) 'q' \"ü\"");
    ASSERT_TRUE(MOSXUtil::runShellCommand(u"/bin/echo", {tricky}, &out, nullptr));
    EXPECT_EQ(Utf8(out), Utf8(tricky) + "\n");

    // A child that fills its error stream before it writes its output does not block.
    ASSERT_TRUE(MOSXUtil::runShellCommand(u"/bin/sh", {u"-c", u"head -c 1000000 /dev/zero | tr '\\0' e >&2; echo done"},
                                          &out, &err));
    EXPECT_EQ(out, u"done\n");
    // This is more than a Linux pipe holds by default, so reading the output stream to its end
    // first would leave the child stuck on its error stream.
    EXPECT_EQ(err.Length(), 1000000u);

    // The marker shows that a program that cannot be started leaves the caller's text alone.
    out = u"untouched";
    EXPECT_FALSE(MOSXUtil::runShellCommand(u"/nonexistent/program", {}, &out, &err));
    EXPECT_FALSE(MOSXUtil::runShellCommand(u"/etc/hostname", {}, &out, &err)); // not executable
    EXPECT_EQ(out, u"untouched");
    // Either stream may be null when the caller only wants to know whether the program ran.
    EXPECT_TRUE(MOSXUtil::runShellCommand(u"/bin/true", {}, nullptr, nullptr));
}
