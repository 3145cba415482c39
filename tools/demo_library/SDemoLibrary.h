#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo_library/SDemoScore.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/** What a run of SDemoLibrary::Make wrote. */
struct SDemoLibrarySummary
{
    long libraries = 0;
    long cues = 0;
    long soundFiles = 0;
    long hitFiles = 0;
    /** The bytes of every file written. */
    int64_t bytes = 0;
};

/**
    The demo library: a few small music libraries synthesized from a score, written in the
    library folder layout so the program can use them as it uses any library:
    - "Libraries": one catalogue database per library, merged into the working database by
      the catalogue rebuild, and the master database "Master.twdb" the rebuild starts from;
    - "Sound Files": the cues' sound files (16-bit stereo WAV opening with "SDTW", at 44,100 Hz
      or, for one showcase song, 48,000 Hz), named as the catalogue's `Files` rows say, with the
      extension "SDS";
    - "Encoding": one blocking file (BLX) per library;
    - "Sound Files Hits": the hit files of the full demo, one folder per set (plain WAV);
    - "Sound Files Modified", "Previews" and "UpdatePacks", empty.
    The same score always gives the same files. The cues of a library are played on threads of
    their own, so the full demo takes seconds.
*/
class SDemoLibrary
{
  public:
    /** The usual rate of the demo's sound files. */
    static constexpr int kSampleRate = 44100;
    /** The extension of library sound files. */
    static constexpr const char* kSoundFileExtension = "SDS";
    /** The extension of blocking files. */
    static constexpr const char* kBlockingExtension = "BLX";

    /**
        Writes every library of the demo set below `root`, which is made when missing; files of
        an earlier run are replaced. `progress`, when given, hears one line per library. False
        with `error` set when something cannot be written.
    */
    static bool Make(const SFileSpec& root, SString& error, SDemoLibrarySummary* summary = nullptr,
                     const std::function<void(const SString&)>& progress = {}, eDemoSet set = eDemoSet::kSmall);
    /** The same for libraries and hit files of the caller's own (a variant of a demo set, say). */
    static bool Make(const SFileSpec& root, const std::vector<SDemoLibraryInfo>& libraries,
                     const std::vector<SDemoHitFile>& hits, SString& error, SDemoLibrarySummary* summary = nullptr,
                     const std::function<void(const SString&)>& progress = {});

    /** The sound file of that name (without extension) below a demo root. */
    static SFileSpec SoundFile(const SFileSpec& root, const std::string& name);
    /** A library's catalogue database below a demo root. */
    static SFileSpec CatalogueFile(const SFileSpec& root, const SDemoLibraryInfo& library);
    /** The master database below a demo root. */
    static SFileSpec MasterFile(const SFileSpec& root);
    /** A hit file below a demo root. */
    static SFileSpec HitFile(const SFileSpec& root, const SDemoHitFile& hit);
    /** A library's blocking file below a demo root. */
    static SFileSpec BlockingFile(const SFileSpec& root, const SDemoLibraryInfo& library);
};
