// A save killed at any moment loses nothing. A child process saves one project over the same
// file again and again, its contents changed between saves so that every save rewrites the file
// with other bytes: by turns a project of about 100 KB and one of about 5 MB. Each save's code
// is checked. This process kills the child (SIGKILL) during a save; after each kill the file
// on disk must be one of the two projects, byte for byte, well-formed XML (xmllint) and open
// again. Every other kill aims at the write itself: it waits until the new file appears beside
// the old one and kills while it is being written.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include "project/document/ProjectDocumentFixture.h"
#include "sequence/automation/SParamTrack.h"
#include "support/ExternalTool.h"

namespace projectdoc
{
namespace
{
constexpr int kKills = 100;
constexpr int kTracks = 40;
constexpr int kMarkers = 12;
/** The length of each marker name of the large project: 480 names make about 5 MB. */
constexpr std::size_t kLargeName = 10000;

/** One project object whose contents the test changes between saves. */
struct ChangingProject
{
    std::unique_ptr<SProjectData> document = std::make_unique<SProjectData>();
    std::vector<std::shared_ptr<SSeqTrack>> tracks;
    std::vector<SElementPtr> markers;
};

/** 40 tracks of 12 markers each with a volume point. */
std::unique_ptr<ChangingProject> MakeProject()
{
    auto project = std::make_unique<ChangingProject>();
    for (int t = 0; t < kTracks; ++t)
    {
        auto track = std::dynamic_pointer_cast<SSeqTrack>(project->document->GetRootTrack()->CreateChildTrack(
            SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        for (int e = 0; e < kMarkers; ++e)
            project->markers.push_back(track->CreateElement(SElementBase::eElementMarker, STime(e * 5.0)));
        track->GetVolumeTrack()->AddParam(0.0, 0.5f, true);
        project->tracks.push_back(track);
    }
    SBroadcast::Get()->BroadcastAllWaiting();
    return project;
}

/**
    Gives the project the contents of `variant`: every track, marker and the document's note
    named after it; the markers of variant 1 have names of 10,000 characters (a file of about
    5 MB), those of variant 0 short ones (about 100 KB).
*/
void Shape(ChangingProject& project, int variant)
{
    project.document->SetAdditionalInfo1(SString(variant == 0 ? u"the small project" : u"the large project"));
    const std::string padding = variant == 0 ? std::string() : std::string(kLargeName, 'x');
    for (std::size_t t = 0; t < project.tracks.size(); ++t)
        project.tracks[t]->SetName(SString(static_cast<long>(variant * 1000 + static_cast<int>(t))));
    for (std::size_t e = 0; e < project.markers.size(); ++e)
        project.markers[e]->SetName(FromUtf8(std::to_string(variant * 100000 + static_cast<int>(e)) + padding));
    SBroadcast::Get()->BroadcastAllWaiting();
}

/** Whether xmllint finds the file well-formed (started without copying this large process). */
bool WellFormed(const SFileSpec& file)
{
    const std::string path = file.GetNativePath();
    const char* const arguments[] = {"xmllint", "--noout", "--nonet", path.c_str(), nullptr};
    pid_t lint = 0;
    if (::posix_spawnp(&lint, "xmllint", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(lint, &status, 0) == lint && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/** Kills and reaps the child when a failed assertion leaves the test early. */
struct ChildGuard
{
    pid_t pid;
    ~ChildGuard()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

/** What the child tells through its pipe: a save begins, a save ended well, a save failed. */
constexpr char kBegins = 'B', kSaved = 'S', kFailed = 'F';
} // namespace

using SProjectSaveKillTest = ProjectDocumentTest;

TEST_F(SProjectSaveKillTest, AKilledSaveLeavesTheOldOrTheNewProjectWhole)
{
    const bool lint = HaveTool("xmllint");
    const std::unique_ptr<ChangingProject> project = MakeProject();
    SProjectData& document = *project->document;
    const fs::path folder = Root() / "target";
    fs::create_directories(folder);
    const SFileSpec target = SFileSpec::FromNativePath((folder / "project.seq").string());
    const auto othersInFolder = [&folder] {
        std::vector<fs::path> others;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "project.seq")
                others.push_back(entry.path());
        return others;
    };

    // Each variant is saved once over the target first, while a thread watches the folder:
    // its text is what a complete save writes, and the times of the whole save and of the
    // write (while the new file stands beside the old one) set the moments of the kills.
    std::string texts[2];
    std::chrono::microseconds saveTime[2], writeTime[2];
    for (int v = 0; v < 2; ++v)
    {
        Shape(*project, v);
        std::atomic<bool> saving{true};
        std::chrono::steady_clock::duration written{};
        std::thread watcher([&] {
            while (saving)
            {
                if (othersInFolder().empty())
                {
                    std::this_thread::yield();
                    continue;
                }
                const auto appeared = std::chrono::steady_clock::now();
                while (saving && !othersInFolder().empty())
                    std::this_thread::yield();
                written = std::chrono::steady_clock::now() - appeared;
            }
        });
        const auto begun = std::chrono::steady_clock::now();
        const int code = document.Save(target, false, nullptr, nullptr);
        saveTime[v] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
        saving = false;
        watcher.join();
        ASSERT_EQ(code, 0);
        writeTime[v] = std::max(std::chrono::duration_cast<std::chrono::microseconds>(written),
                                std::chrono::microseconds(1000));
        texts[v] = Read(target);
        if (lint)
        {
            ASSERT_TRUE(WellFormed(target));
        }
        SProjectData reopened;
        ASSERT_EQ(OpenSilently(reopened, Write("check" + std::to_string(v) + ".seq", texts[v])), 0);
    }
    ASSERT_NE(texts[0], texts[1]);
    ASSERT_LT(texts[0].size(), 200u * 1000) << "the small project is about 100 KB";
    ASSERT_GT(texts[1].size(), 4u * 1000 * 1000) << "the large project is about 5 MB";
    // The lock on the target goes with the document to another file: the children save there.
    document.Save(SFileSpec::FromNativePath((Root() / "elsewhere.seq").string()), false, nullptr, nullptr);

    std::mt19937 random(20261217);
    int found[2] = {0, 0};
    int current = 1; // the variant the file holds
    long savesCompleted = 0;
    int writesInterrupted = 0;
    for (int kill = 0; kill < kKills; ++kill)
    {
        // By turns a kill falls into a save of the small and of the large project, at a random
        // moment or during the write. The save it falls into always changes the file: the
        // child saves the variants by turns, beginning with the other one when the file holds
        // this one already.
        const int variant = kill % 4 < 2 ? 0 : 1;
        const bool aimAtWrite = kill % 2 == 1;
        const int first = variant != current ? variant : 1 - variant;
        const int beginsToWait = variant != current ? 1 : 2;

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(pipeFds[0]);
            const auto tell = [&](char what) {
                if (::write(pipeFds[1], &what, 1) != 1)
                    ::_exit(1);
            };
            for (int n = first;; ++n)
            {
                Shape(*project, n % 2);
                tell(kBegins);
                if (document.Save(target, false, nullptr, nullptr) != 0)
                {
                    tell(kFailed);
                    ::_exit(2);
                }
                tell(kSaved);
            }
        }
        ChildGuard guard{child};
        ::close(pipeFds[1]);
        // Up to the beginning of the save this kill falls into.
        char told = 0;
        for (int begins = 0; begins < beginsToWait;)
        {
            ASSERT_EQ(::read(pipeFds[0], &told, 1), 1) << "the child ended before kill " << kill;
            ASSERT_NE(told, kFailed) << "a save failed before kill " << kill;
            begins += told == kBegins ? 1 : 0;
        }
        if (!aimAtWrite)
        {
            std::uniform_int_distribution<long> moment(0, saveTime[variant].count() * 11 / 10);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        }
        else
        {
            // Until the new file appears; a save that ends without one (it wrote in place, say)
            // is killed in the save after it.
            pollfd news{pipeFds[0], POLLIN, 0};
            bool appeared = false;
            while (!(appeared = !othersInFolder().empty()) && ::poll(&news, 1, 0) == 0)
                std::this_thread::yield();
            if (appeared)
            {
                std::uniform_int_distribution<long> moment(0, writeTime[variant].count());
                std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        guard.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself before kill " << kill << " (status " << status << ")";
        while (::read(pipeFds[0], &told, 1) == 1)
        {
            ASSERT_NE(told, kFailed) << "a save failed before kill " << kill;
            savesCompleted += told == kSaved ? 1 : 0;
        }
        ::close(pipeFds[0]);

        const std::string text = Read(target);
        const bool small = text == texts[0], large = text == texts[1];
        ASSERT_TRUE(small || large) << "after kill " << kill << " the file holds " << text.size() << " bytes of neither";
        current = small ? 0 : 1;
        ++found[current];
        if (lint)
        {
            ASSERT_TRUE(WellFormed(target)) << "after kill " << kill;
        }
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
              << texts[0].size() << " and " << texts[1].size() << " bytes (one save " << saveTime[0].count()
              << " and " << saveTime[1].count() << " us, the write about " << writeTime[0].count() << " and "
              << writeTime[1].count() << " us), " << writesInterrupted
              << " of them while the new file was being written: the file was whole every time (" << found[0]
              << " times the small project, " << found[1] << " times the large one)"
              << (lint ? "" : "; xmllint is not installed, the files were not linted") << "\n";
    EXPECT_GT(writesInterrupted, 0) << "no kill fell into a write";
    EXPECT_GT(found[0], 0);
    EXPECT_GT(found[1], 0);
    RecordProperty("kills", kKills);
    RecordProperty("intact", found[0] + found[1]);
    RecordProperty("writes_interrupted", writesInterrupted);
}
} // namespace projectdoc
