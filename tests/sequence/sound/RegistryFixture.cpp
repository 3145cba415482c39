/*
 * Builds the library that the cue tests run on, a catalogue, four sound files and a blocking file,
 * and has the library manager take it in; two helpers then fetch a cue's record or open its
 * source.
 */
#include "sequence/sound/RegistryFixture.h"

#include <atomic>

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "support/BlxFixture.h"

namespace registry
{
void CueRegistryTest::SetUp()
{
    RegistryTest::SetUp();
    // Written before Initialize, so that the catalogue is in place when the library manager
    // starts.
    fixture::SyntheticCatalogue::Write(m_Environment->Libraries() / "Catalogue.twdb");
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    for (const char* name : {"Morning Light.sds", "Morning Light Drums.sds", "Morning Light Bass.sds", "Night Drive.sds"})
    {
        const fs::path file = Sounds() / name;
        fs::create_directories(file.parent_path());
        // 8 s at 22050 Hz makes 176400 frames for each file.
        ASSERT_TRUE(WriteAudioFile(file.string(), AudioFileKind::Sdtw, 22050, 1, static_cast<long>(kCueSeconds * 22050),
                                   SineSignal(22050, 330.0)));
    }
    BlxCue morning(101, "Morning Light");
    morning.Tempo(120, 4, 8).Block("Intro", 4.0, "B", {2}).Block("End", 4.0, "E", {});
    fs::create_directories(Common() / "Encoding");
    ASSERT_TRUE(WriteBlx((Common() / "Encoding" / "alpha.BLX").string(), {morning}));
    const std::atomic<bool> run{true};
    // The scan comes last, because it can only find files that are already on disk; the flag stays
    // true, so nothing stops it early.
    ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
}

SCueInfo CueRegistryTest::Cue(long cueId)
{
    SCueInfo cue;
    SLibraryMgr::Get()->GetCueFromID(cueId, cue);
    return cue;
}

SSoundFile* CueRegistryTest::OpenCueById(long cueId, std::uint32_t flags, short* result,
                                         const SStretchSettings& settings, SResult* status) const
{
    SSoundFile* source = nullptr;
    const short error = Registry().OpenCue(cueId, &source, SSoundFileMgr::eLayerModeAll, SSoundFileFlags(flags),
                                           settings, nullptr, status);
    if (result != nullptr)
        *result = error;
    return source;
}
} // namespace registry
