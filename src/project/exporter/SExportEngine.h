#pragma once

#include <memory>

#include "foundation/time/STime.h"

class SExportSettings;
class SFileSpec;
class SProjectData;
class SSeqTrack;

/** What the sound engine of one export range is built for. */
struct SExportEngineSetup
{
    SProjectData* project = nullptr; ///< the exporting project (not owned)
    SSeqTrack* track = nullptr;      ///< the track rendered with its children (not owned)
    bool solo = false;               ///< the track or one of its group or audio children is soloed
    STime start = 0.0;               ///< where the engine stands: the range's start, project time
    STime length = 0.0;              ///< the engine's project length: the range's length
    float masterLevel = 1.0f;        ///< the project's soundtrack volume
    STime leftEdge = 0.0;            ///< the project's left-edge offset
};

/**
    The sound engine the export controller makes for one range alone and destroys after the
    range is written; the project's playback engine is never used for an export.
*/
class SExportEngine
{
public:
    virtual ~SExportEngine() = default;

    /**
        Writes the range into the target as the settings ask (export kind, rate, depth, file
        type, progress box). The file takes the target's name only when complete. 0 when
        written, -47 when an existing target cannot be replaced, -128 when the user cancelled,
        any other value a render failure.
    */
    virtual short ExportFile(const SFileSpec& target, const SExportSettings& settings) = 0;
};

/** Makes a new sound engine for each range of an export. */
class SExportEngineFactory
{
public:
    virtual ~SExportEngineFactory() = default;

    /** A new engine holding the setup's track; null when none can be made. */
    virtual std::unique_ptr<SExportEngine> MakeEngine(const SExportEngineSetup& setup) = 0;

    /** The factory export controllers made without one of their own use; the program's
        sound engine (`SJuceExportEngineFactory`) unless another was installed. */
    static std::shared_ptr<SExportEngineFactory> GetInstalled();
    /** Installs that factory; null brings back the program's sound engine. */
    static void Install(std::shared_ptr<SExportEngineFactory> factory);
};
