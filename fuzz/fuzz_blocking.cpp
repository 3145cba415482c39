// Blocking files (BLX): the file opened, every cue's blocking read (blocks, follow lists,
// sections, beat grids, layer files and mixes), rescaled, and the assembly engine's versions
// of each cue built for a few target lengths.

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
#include "assembly/kelo/KeloVersions.h"
#include "foundation/files/SFileSpec.h"

namespace
{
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

    KeloVersions versions;
    for (double target : {4.0, 30.0, 95.0})
        versions.GetVersions(&cue, STime(target), STime(0.0));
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
