#pragma once

#include <memory>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/types/SResult.h"

class SProgressBoxBase;

/**
    What the sound-file registry needs of the areas above it: the conversion of a file no
    reader of the engine can open (the media framework's), stopping playback before the import
    panel opens (the transport's), finding a project's moved files (the missing-file locator's),
    and the download of a cue's preview.

    This base answers as a program without those areas does: the conversion done by the engine's
    converter (FFmpeg decodes the file into a 16-bit 48 kHz stereo WAV), nothing to stop, every
    saved path taken as it is, and previews fetched with the foundation's downloader. The areas above install their own implementation at start-up
    (SetSoundFileServices).
*/
class SSoundFileServices
{
public:
    /** The conversion's answer when no converter can open the file at all: nothing could be opened. */
    static constexpr short kNoConverter = 200;

    virtual ~SSoundFileServices() = default;

    /**
        Converts the source into a WAV file the engine plays and sets the destination to it.
        The destination comes in as the registry's choice in the program's folder for converted
        files (an invalid one, or the source itself, leaves the choice to the converter); a
        conversion never writes over its source, so on success it names another file. A
        conversion at least as new as its source is used again. Where the run mode allows boxes
        a progress box with Cancel shows the conversion. Returns 0 or the failure's code: 1 the
        source holds no sound FFmpeg decodes, 2 the source is missing or the destination cannot
        be written, -128 the user cancelled.
    */
    virtual short ConvertToPlayableFile(const SFileSpec& source, SFileSpec& destination, const SRunModeInfo* runMode,
                                        SResult* result);
    /** Stops whatever plays. */
    virtual void StopPlayback() {}
    /**
        The file a project saved at `saved` now lies at, looked for around the project file
        (asking the user only where the run mode allows); `relocated` tells whether it was
        found elsewhere. This base gives the saved file.
    */
    virtual SFileSpec LocateFile(const SFileSpec& saved, const SFileSpec& projectFile, bool& relocated,
                                 const SRunModeInfo* runMode, SResult* result);
    /**
        Fetches an https address into the file, reporting to the progress box when one is given
        (its Cancel stops the transfer). The content arrives beside the file and replaces it only
        when complete. True when the whole content arrived.
    */
    virtual bool DownloadPreview(const SString& url, const SFileSpec& file, SProgressBoxBase* progress);
};

/** The installed services; the base's answers until an area above installs its own. */
std::shared_ptr<SSoundFileServices> GetSoundFileServices();
/** Installs the services (null restores the base's answers). */
void SetSoundFileServices(std::shared_ptr<SSoundFileServices> services);
