#pragma once

#include <memory>
#include <vector>

#include "assembly/sound/SStretchSettings.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "sequence/sound/SSoundFileFlags.h"

class SCueBlockingInfo;
class SSeqTrackEdit;

/**
    One open audio source: a user's audio file, or a library cue's audio at one stretch setting
    (with the cue's blocking and, for a multi-layer cue, one child file per layer). Elements
    never own audio: they point at a sound file and count themselves as its users. The
    sound-file registry creates and owns every top-level file; a parent file owns its layers.

    The file's own element track (its block track) holds the file's blocks and carries the
    file's display name. The stretch settings are those the file was opened for: the same cue
    at two settings is two sources.

    Main thread only, except the overview, which the registry's loader thread fills.
*/
class SSoundFile : public SStretchSettings, public SSoundFileFlags
{
public:
    using FileVector = std::vector<std::shared_ptr<SSoundFile>>;

    /** Overview frames per second. */
    static constexpr long kOverviewFramesPerSecond = 441;

    SSoundFile();
    SSoundFile(const SSoundFile&) = delete;
    SSoundFile& operator=(const SSoundFile&) = delete;
    ~SSoundFile() override;

    /**
        Stores the file and probes it through the engine's reader; a readable file is marked
        opened. Returns the probe's error: 0 readable, 1 unreadable, 2 missing.
    */
    short Open(const SFileSpec& file);
    /** Stores the file; while the display name is empty the block track takes the file's name. */
    void SetFile(const SFileSpec& file);
    /** Probes the file: stores its sample rate and its length (frames ÷ rate); returns the probe's error. */
    short OpenForSoundEngine(const SFileSpec& file);

    const SFileSpec& GetFile() const { return m_File; }
    bool IsOpened() const { return m_bOpened; }
    const STime& GetFileLength() const { return m_Length; }
    void SetFileLength(const STime& length) { m_Length = length; }
    long GetSampleRate() const { return m_lSampleRate; }

    /** The child layer files, created empty on first call. */
    FileVector& GetCreateFileVector();
    /** Whether the file has at least one child layer file. */
    bool IsMultiLayerParentFile() const;
    /** The number of child layer files; 0 (and no vector made) without any. */
    unsigned long NumberOfChildLayers() const;
    /** The display name of child layer n, counted from 1; empty for a bad index. */
    SString GetLayerName(unsigned long n) const;

    /**
        The block track's name; for a stretched or pitched file followed by a blank and the
        stretch description at the blocking's tempo (0 without blocking).
    */
    SString GetDisplayName() const;
    /** Renames the block track. */
    void SetDisplayName(const SString& name);

    /** Stores the cue's blocking (not owned); a blocking renames the block track after its cue. */
    void SetBlocking(SCueBlockingInfo* blocking);
    /**
        Stores the cue's blocking as SetBlocking does and keeps it alive for as long as the file
        holds it (a stretched cue's scaled blocking has no other owner).
    */
    void HoldBlocking(std::shared_ptr<SCueBlockingInfo> blocking);
    SCueBlockingInfo* GetBlocking() const { return m_pBlocking; }
    /** Whether a blocking is set and reports itself valid. */
    bool HasBlocking() const;

    /** The file's own element track. */
    SSeqTrackEdit& GetBlockTrack() const { return *m_pBlockTrack; }
    /**
        Fills the block track anew with one library block per block of the cue, each at its
        place in the cue; nothing without a valid blocking. The file's own blocks are not
        counted among its users.
    */
    void MakeElementsFromCueBlocking();
    /**
        Fills the block track anew with one library block over the whole file, named after the
        file (a file without length keeps an empty track). For user files, cues without
        blocking and layer files. The block is not counted among the file's users.
    */
    void MakeElementsFromFile();

    /** One more element uses the file. */
    SSoundFile& IncrementRefCount();
    /** One element less uses the file. */
    SSoundFile& DecrementRefCount();
    /** How many elements use the file. */
    long GetRefCount() const { return m_lUseCount; }

    /** 1 to 10 in the registry's rotation, 11 for hit files; layers copy their parent's. */
    long GetRotationNumber() const { return m_lRotationNumber; }
    void SetRotationNumber(long number) { m_lRotationNumber = number; }
    /** On a child layer file: its layer, counted from 1. */
    long GetLayerNumber() const { return m_lLayerNumber; }
    void SetLayerNumber(long layer) { m_lLayerNumber = layer; }
    /** The catalogue id of the cue; 0 for a user's file. */
    long GetCueID() const { return m_lCueID; }
    void SetCueID(long id) { m_lCueID = id; }

    /** The waveform overview and whether it was ever asked for. */
    SWaveDataSummary& GetOverview() { return m_Overview; }
    bool IsOverviewRequested() const { return m_bOverviewRequested; }
    /**
        The overview in its current state; a file whose overview was never asked for (or that is
        not opened) marks it asked for and has the registry queue every open file that lacks
        one. The caller draws what is loaded and draws again on message 27.
    */
    SWaveDataSummary& GetWaveDataOrQueueFile();
    void SetOverviewRequested(bool requested) { m_bOverviewRequested = requested; }

private:
    std::unique_ptr<SSeqTrackEdit> m_pBlockTrack;
    SCueBlockingInfo* m_pBlocking = nullptr;
    std::shared_ptr<SCueBlockingInfo> m_pHeldBlocking;
    SFileSpec m_File;
    long m_lRotationNumber = 0;
    std::unique_ptr<FileVector> m_pChildFiles;
    long m_lLayerNumber = 0;
    long m_lCueID = 0;
    bool m_bOpened = false;
    STime m_Length = 0.0;
    long m_lSampleRate = 0;
    bool m_bOverviewRequested = false;
    SWaveDataSummary m_Overview{kOverviewFramesPerSecond};
    long m_lUseCount = 0;
};
