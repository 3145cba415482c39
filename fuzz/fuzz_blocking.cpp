// Blocking files (BLX): the file opened, every cue's blocking read (blocks, follow lists,
// sections, beat grids, layer files and mixes) and rescaled, and the assembly engine's versions
// of the first cue built for one target length.
//
// The engine gives each version (one per beginning block) up to two seconds of search before
// it gives up, by design; so only a cue of at most two beginning blocks is assembled, once,
// which keeps an input within the fuzzer's time-out while every search still runs its course.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "assembly/kelo/KELO_New.h"
#include "assembly/kelo/KeloVersions.h"
#include "foundation/files/SFileSpec.h"

namespace
{
/** At most this many beginning blocks make a cue worth assembling here (see above). */
constexpr long kMaxBeginnings = 2;

void Assemble(const SCueBlockingInfo& cue)
{
    long beginnings = 0;
    for (long n = 1; n <= cue.GetBlockCount(); ++n)
        if (const SBlockInfo* block = cue.Get(static_cast<unsigned long>(n)); block != nullptr && block->IsBeginning())
            ++beginnings;
    if (beginnings > kMaxBeginnings)
        return;
    KeloVersions versions;
    versions.GetVersions(&cue, STime(30.0), STime(0.0));
    for (long i = 0; i < versions.GetCount(); ++i)
        versions.ReturnVersion(i)->GetNumSourceClips();
}

void ReadCue(SCueBlockingInfo& cue)
{
    cue.GetName();
    cue.GetID();
    cue.GetBPM();
    cue.GetBeatsPerBar();
    cue.GetBeatsPerBlock();
    cue.GetLength();
    std::vector<SBlockInfo*> blocks;
    cue.GetBlocks(blocks);
    for (SBlockInfo* block : blocks)
    {
        block->GetName();
        block->GetStart();
        block->GetEnd();
        block->GetNumReferences();
        block->GetReferences();
        block->IsCompatible(1);
        block->GetLayerSilence();
        block->GetBeatsPerBlock();
    }
    std::vector<SCueAudioFileInfo> files;
    cue.GetSoundFiles(files);
    std::vector<SLayerMix> mixes;
    cue.GetMixes(mixes, true);
    cue.IdentifySections();
    cue.LoadBeatData(false);
    SCueBeatInfo beats;
    cue.LoadIntoBeatMap(beats, false, true);
    cue.CalcOptimumBeatsPerBlock(120, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("Library.blx", data, size);
    const SFileSpec file(fuzz::Utf8(path.string()));
    SLibraryBlocking blocking;
    blocking.SetLogParseErrors(false);
    if (!blocking.Open(&file))
        return 0;
    std::vector<std::unique_ptr<SCueBlockingInfo>> cues;
    blocking.GetBlocking(cues);
    if (!cues.empty())
        Assemble(*cues[0]);
    for (std::size_t i = 0; i < cues.size() && i < 4; ++i)
    {
        ReadCue(*cues[i]);
        SCueBlockingInfo copy(*cues[i]);
        copy.ScaleBlockTimes(1.1f, true);
        ReadCue(copy);
    }
    blocking.GetBlocking(7);
    return 0;
}
