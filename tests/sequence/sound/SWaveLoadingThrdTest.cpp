// The waveform loader: overviews of open sources arrive as message 27 with the loader's busy
// state as message 30, each source is loaded once, nothing is queued while "show_wave" is off,
// a source asked for its overview is queued, and closing a source while its overview loads
// waits for the loader to let it go and reports nothing for it afterwards.
#include "sequence/sound/RegistryFixture.h"

#include "foundation/prefs/SUserPrefs.h"
#include "sequence/sound/SWaveLoadingThrd.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace wave_loading_thrd_test
{
using namespace registry;

namespace
{
bool InQueueEmpty()
{
    std::lock_guard lock(SSoundFileWaveLoadInQueue::in_queue_mutex);
    return SSoundFileWaveLoadInQueue::inSoundFileQ.empty();
}

bool LoaderIdle()
{
    return InQueueEmpty() && !SWaveLoadingThrd::IsWorking();
}

/** The states message 30 announced, in order. */
std::vector<std::uintptr_t> BusyStates(const RegistryListener& listener)
{
    std::vector<std::uintptr_t> states;
    for (void* p : listener.Of(kMsgWaveLoadStatusChange))
        states.push_back(reinterpret_cast<std::uintptr_t>(p));
    return states;
}

TEST_F(RegistryTest, AnOverviewArrivesOnceAsMessage27)
{
    ASSERT_TRUE(Registry().IsLoaderStarted());
    SSoundFile* file = Open(Wav("stereo.wav", 3.0, 44100, 2), SSoundFileFlags::eProjectFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Open(file->GetFile(), SSoundFileFlags::eProjectFile), file);
    ASSERT_TRUE(PumpUntil([&] { return m_Listener->Count(kMsgWaveDataLoaded) > 0; }));
    EXPECT_EQ(m_Listener->Of(kMsgWaveDataLoaded), std::vector<void*>{file});

    const SWaveDataSummary& overview = file->GetOverview();
    EXPECT_EQ(overview.GetStatus(), SWaveDataSummary::eStatusDone);
    EXPECT_NEAR(static_cast<double>(overview.GetChannel1Frames().size()), 3.0 * 441.0, 2.0);
    EXPECT_EQ(overview.GetChannel2Frames().size(), overview.GetChannel1Frames().size());
    EXPECT_NEAR(overview.GetPeak1(), 0.5f, 0.01f) << "the sine's amplitude";

    // The loader is done: it reports itself idle last, and loads nothing twice.
    ASSERT_TRUE(PumpUntil(LoaderIdle));
    Registry().OnPeriodicalAction();
    Flush();
    const std::vector<std::uintptr_t> states = BusyStates(*m_Listener);
    EXPECT_TRUE(states.empty() || states.back() == 0) << "a busy state seen is followed by the idle one";
    for (size_t k = 0; k < states.size(); ++k)
        EXPECT_EQ(states[k], k % 2 == 0 ? 1u : 0u) << "busy and idle alternate, busy first";
    Registry().AddSoundFilesToLoadingQueue();
    EXPECT_TRUE(InQueueEmpty()) << "a loaded overview is not queued again";
    Registry().OnPeriodicalAction();
    Flush();
    EXPECT_EQ(m_Listener->Count(kMsgWaveDataLoaded), 1u);
    EXPECT_EQ(&file->GetWaveDataOrQueueFile(), &file->GetOverview());
    EXPECT_TRUE(InQueueEmpty());
}

TEST_F(RegistryTest, WithShowWaveOffNothingIsQueuedAndNoBusyStateIsPosted)
{
    SUserPrefs::Get()->SetShowWave(false);
    SSoundFile* file = Open(Wav("quiet.wav", 2.0), SSoundFileFlags::eProjectFile);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsOverviewRequested());
    EXPECT_TRUE(InQueueEmpty());
    file->GetWaveDataOrQueueFile();
    Registry().AddSoundFilesToLoadingQueue();
    EXPECT_TRUE(InQueueEmpty());
    for (int tick = 0; tick < 20; ++tick)
    {
        Registry().OnPeriodicalAction();
        Flush();
    }
    EXPECT_EQ(m_Listener->Count(kMsgWaveLoadStatusChange), 0u);
    EXPECT_EQ(m_Listener->Count(kMsgWaveDataLoaded), 0u);
    EXPECT_EQ(file->GetOverview().GetStatus(), SWaveDataSummary::eStatusNew);

    // Switching it on queues what lacks an overview.
    SUserPrefs::Get()->SetShowWave(true);
    Registry().AddSoundFilesToLoadingQueue();
    ASSERT_TRUE(PumpUntil([&] { return m_Listener->Count(kMsgWaveDataLoaded) == 1; }));
}

TEST_F(RegistryTest, ASourceAskedForItsOverviewIsQueued)
{
    // A temporary project's source asks for no overview when it opens.
    SSoundFile* file = Open(Wav("temp.wav", 1.0), SSoundFileFlags::eTemporaryProject);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->IsOverviewRequested());
    EXPECT_TRUE(InQueueEmpty());
    // The answer is the overview as it stands: the loader may take the file up at once and,
    // for a short file, finish before the status is read.
    const int status = file->GetWaveDataOrQueueFile().GetStatus();
    EXPECT_TRUE(status == SWaveDataSummary::eStatusNew || status == SWaveDataSummary::eStatusLoading ||
                status == SWaveDataSummary::eStatusDone)
        << status;
    EXPECT_TRUE(file->IsOverviewRequested());
    ASSERT_TRUE(PumpUntil([&] { return m_Listener->Count(kMsgWaveDataLoaded) == 1; }));
    EXPECT_EQ(file->GetWaveDataOrQueueFile().GetStatus(), SWaveDataSummary::eStatusDone);
}

TEST_F(RegistryTest, OutsideApplicationMode1NoLoaderRuns)
{
    SSoundFileMgr::Destroy();
    SAppInfo::Get()->SetAppMode(0);
    EXPECT_FALSE(Registry().IsLoaderStarted());
    SSoundFile* file = Open(Wav("a.wav"), SSoundFileFlags::eProjectFile);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(InQueueEmpty());
}

TEST_F(RegistryTest, ClosingASourceWhileItsOverviewLoadsWaitsForTheLoader)
{
    // Long sources, so that the close falls inside a load (ten-second segments, the cancel mark
    // read between them); the test holds either way the race goes.
    const SFileSpec first = Wav("long1.wav", 120.0, 44100, 2);
    const SFileSpec second = Wav("long2.wav", 120.0, 44100, 2);
    SSoundFile* a = Open(first, SSoundFileFlags::eProjectFile);
    SSoundFile* b = Open(second, SSoundFileFlags::eProjectFile);
    ASSERT_TRUE(a && b);
    std::weak_ptr<SSoundFile> watchA = Registry().GetSPtrSoundFile(first);
    std::weak_ptr<SSoundFile> watchB = Registry().GetSPtrSoundFile(second);

    // The first load is under way.
    ASSERT_TRUE(PumpUntil([&] { return a->GetOverview().GetStatus() != SWaveDataSummary::eStatusNew; }));
    EXPECT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), a, false, true));
    EXPECT_TRUE(watchA.expired()) << "the loader let the source go before the close returned";

    // The second still loads, and only it is reported.
    ASSERT_TRUE(PumpUntil([&] { return m_Listener->Count(kMsgWaveDataLoaded) == 1; }));
    EXPECT_EQ(m_Listener->Of(kMsgWaveDataLoaded), std::vector<void*>{b});
    EXPECT_EQ(b->GetOverview().GetStatus(), SWaveDataSummary::eStatusDone);

    // Closing a source whose finished overview waits to be reported drops the report.
    const SFileSpec third = Wav("short.wav", 1.0);
    SSoundFile* c = Open(third, SSoundFileFlags::eProjectFile);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return LoaderIdle() && c->GetOverview().GetStatus() == SWaveDataSummary::eStatusDone; }));
    EXPECT_TRUE(Registry().CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), c, false, true));
    for (int tick = 0; tick < 5; ++tick)
    {
        Registry().OnPeriodicalAction();
        Flush();
    }
    EXPECT_EQ(m_Listener->Count(kMsgWaveDataLoaded), 1u);

    // Closing everything while a load runs: the registry ends with its loader.
    Open(first, SSoundFileFlags::eProjectFile);
    ASSERT_TRUE(WaitUntil([&] { return SWaveLoadingThrd::IsWorking() || LoaderIdle(); }));
    SSoundFileMgr::Destroy();
    EXPECT_TRUE(watchB.expired());
    EXPECT_FALSE(SWaveLoadingThrd::IsWorking());
}
} // namespace

} // namespace wave_loading_thrd_test
