#pragma once

#include <string>

#include "demo_library/SDemoScore.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/**
    Writes the catalogue database of one demo library with the program's own schema: its
    library, cues, files (main files and layer files), keywords, contributors, purchase options,
    licence text, signature and catalogue date, ready to be merged into a working database.
    The per-user tables stay empty.
*/
class SDemoCatalogue
{
  public:
    /** The sample-rate class of a cue's files: its rate in whole kHz (22, 44, 48). */
    static int RateClass(const SDemoCue& cue);

    /** Writes the database whole; false with `error` set on failure. */
    static bool Write(const SDemoLibraryInfo& library, const SFileSpec& file, SString& error);
    /**
        Writes the master database whole: the schema with the demo's own signature
        (`kMasterSignature`) and the catalogue date, and no rows of its own, as each demo
        library brings its catalogue in its own database. It is the file a working database is
        rebuilt from first, so a library folder that holds it is complete. False with `error`
        set on failure.
    */
    static bool WriteMaster(const SFileSpec& file, SString& error);

    /** The identity of the demo's master database. */
    static constexpr const char* kMasterSignature = "TW-DEMO-MASTER";

    /** The name of a cue's main file (without extension), as its `Files` row holds it. */
    static std::string MainFileName(const SDemoCue& cue);
    /** The name of a layer file (without extension): the cue's name and the layer's. */
    static std::string LayerFileName(const SDemoCue& cue, size_t layer);
};
