// The open project behind the host links: its export runs without a dialog to the link's
// target and counts as done only when the file was written.
#include "app/host/SHostProjectLink.h"

#include "app/host/HostLinkFixture.h"

namespace
{
using SHostProjectLinkTest = HostLinkTest;

TEST_F(SHostProjectLinkTest, AnExportThatWritesNothingIsNoSuccess)
{
    SProjectData project;
    SHostProjectLink link(project);
    EXPECT_EQ(link.GetProjectData(), &project);
    link.StopPlaying(); // no sound controller: nothing to stop

    SResult result;
    SExportSettings settings;
    settings.m_TargetFile = SFileSpec::FromNativePath(Folder("out") + "/Music.wav");
    settings.m_pResult = &result;
    settings.m_bNoDialog = true;
    SRunModeInfo silent;
    silent.m_bSilent = true;
    settings.m_pRunModeInfo = &silent;
    EXPECT_FALSE(link.Export(settings)) << "an empty project renders no file";
    EXPECT_EQ(settings.m_eOperation, eExportToTarget);
    EXPECT_FALSE(std::filesystem::exists(Folder("out") + "/Music.wav"));
    EXPECT_TRUE(boxes.empty()) << "a silent run shows nothing";
}
} // namespace
