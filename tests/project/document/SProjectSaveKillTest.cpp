// A save killed at any moment loses nothing: a child process saves two large projects in turn
// over the same file while this process kills it (SIGKILL) at random moments; after each kill
// the file on disk must be one of the two projects, byte for byte, and open again. Every other
// kill aims at the write itself: it waits until the new file appears beside the old one and
// kills within the next two milliseconds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "project/document/ProjectDocumentFixture.h"
#include "sequence/automation/SParamTrack.h"

namespace projectdoc
{
namespace
{
constexpr int kKills = 100;

/** A project of 40 tracks of 25 markers each with volume points; `variant` changes every name and level. */
std::unique_ptr<SProjectData> LargeProject(int variant)
{
    auto project = std::make_unique<SProjectData>();
    for (int t = 0; t < 40; ++t)
    {
        auto track = std::dynamic_pointer_cast<SSeqTrack>(project->GetRootTrack()->CreateChildTrack(
            SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        track->SetName(SString(static_cast<long>(variant * 1000 + t)));
        for (int e = 0; e < 12; ++e)
            track->CreateElement(SElementBase::eElementMarker, STime(e * 5.0 + variant))
                ->SetName(SString(static_cast<long>(variant * 100000 + t * 100 + e)));
        track->GetVolumeTrack()->AddParam(0.0, 0.5f + 0.25f * static_cast<float>(variant), true);
    }
    SBroadcast::Get()->BroadcastAllWaiting();
    return project;
}
} // namespace

using SProjectSaveKillTest = ProjectDocumentTest;

TEST_F(SProjectSaveKillTest, AKilledSaveLeavesTheOldOrTheNewProjectWhole)
{
    // Each project is saved once to a file of its own first; its text is what a complete save writes.
    const std::unique_ptr<SProjectData> projects[] = {LargeProject(0), LargeProject(1)};
    std::string texts[2];
    for (int i = 0; i < 2; ++i)
    {
        const SFileSpec own = SFileSpec::FromNativePath((Root() / ("own" + std::to_string(i) + ".seq")).string());
        ASSERT_EQ(projects[i]->Save(own, false, nullptr, nullptr), 0);
        texts[i] = Read(own);
    }
    ASSERT_NE(texts[0], texts[1]);
    for (int i = 0; i < 2; ++i)
    {
        SProjectData reopened;
        ASSERT_EQ(OpenSilently(reopened, Write("check" + std::to_string(i) + ".seq", texts[i])), 0);
    }
    const fs::path folder = Root() / "target";
    fs::create_directories(folder);
    const SFileSpec target = Write("target/project.seq", texts[0]);

    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(projects[1]->Save(SFileSpec::FromNativePath((Root() / "timing.seq").string()), false, nullptr, nullptr), 0);
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);

    std::mt19937 random(20261217);
    std::uniform_int_distribution<long> moment(0, 2 * saveTime.count());
    std::uniform_int_distribution<long> duringWrite(0, 2000);
    int found[2] = {0, 0};
    long savesCompleted = 0;
    int writesInterrupted = 0;
    const auto othersInFolder = [&folder] {
        std::vector<fs::path> others;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "project.seq")
                others.push_back(entry.path());
        return others;
    };
    for (int kill = 0; kill < kKills; ++kill)
    {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(pipeFds[0]);
            for (int n = kill;; ++n)
            {
                projects[n % 2]->Save(target, false, nullptr, nullptr);
                const char done = 1;
                if (::write(pipeFds[1], &done, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // The child has finished one whole save and is inside the next one.
        char done = 0;
        ASSERT_EQ(::read(pipeFds[0], &done, 1), 1);
        if (kill % 2 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        else
        {
            while (othersInFolder().empty())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(duringWrite(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(pipeFds[0], &done, 1) == 1)
            ++savesCompleted;
        ++savesCompleted;
        ::close(pipeFds[0]);

        const std::string text = Read(target);
        const bool old = text == texts[0], fresh = text == texts[1];
        ASSERT_TRUE(old || fresh) << "after kill " << kill << " the file holds " << text.size() << " bytes of neither";
        ++found[old ? 0 : 1];
        if (kill % 10 == 0)
        {
            SProjectData reopened;
            ASSERT_EQ(OpenSilently(reopened, target), 0) << "after kill " << kill;
        }
        // An unfinished new file left beside the old one: this kill interrupted the write.
        const std::vector<fs::path> leftovers = othersInFolder();
        writesInterrupted += leftovers.empty() ? 0 : 1;
        for (const fs::path& leftover : leftovers)
            fs::remove(leftover);
    }

    std::cout << "[ figures  ] " << kKills << " kills during " << savesCompleted << " completed saves of "
              << texts[1].size() << " bytes (one save " << saveTime.count() << " us), " << writesInterrupted
              << " of them while the new file was being written: the file was whole every time (" << found[0]
              << " times the first project, " << found[1] << " times the second)\n";
    RecordProperty("kills", kKills);
    RecordProperty("intact", found[0] + found[1]);
    RecordProperty("writes_interrupted", writesInterrupted);
}
} // namespace projectdoc
