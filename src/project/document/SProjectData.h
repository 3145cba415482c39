#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFileFlags.h"
#include "sequence/sound/SSoundFileMap.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/STrackChange.h"

class SExternalSourceInfo;
class SMovieEdit;
class SXMLDatabase;

/**
    The project document: the owner of one project's track tree and of the settings of the
    project as a whole (reference video with its range and volume, soundtrack volume, left-edge
    offset, default export path, the additional-information text, the record of the editor
    project it came from). It answers the questions asked of a whole project (what is selected,
    where the selection and the project start and end, which track holds the markers) from a
    summary it rebuilds lazily after edits, and it opens and saves the project file.

    While it has a project file it holds that file's exclusive-use lock, so another document or
    program sees the file as in use. Main thread only.
*/
class SProjectData : public SProjectDataBase
{
public:
    /** Who the document is for; it decides the usage bits of the project's sound files. */
    enum ProjectType : std::int32_t
    {
        eTimelineDocument = 0,
        eScratchProject = 1, ///< Curator's and the bin's private project
        eHostedProject = 2   ///< opened in Curator or for a host editor; its files count as temporary
    };

    /** What an open read, handed back to the caller, which keeps it with the document. */
    enum eProjectSaveType : std::int32_t
    {
        eSaveTypeNone = -1,
        eSaveTypeProjectFile = 0,
        eSaveTypeLegacy = 1,
        eSaveTypeAvidMarkers = 2,
        eSaveTypeEmbedded = 3,
        eSaveTypeFCPX = 4
    };

    /** The flag a document setting raises. */
    static constexpr unsigned long kChangeDocument = STrackChange::kDocumentSetting;
    /** The version written; 100 marks the previous format, still read. */
    static constexpr long kCurrentVersion = 101;
    /** Project files above this size are refused before they are parsed. */
    static constexpr std::int64_t kMaxProjectFileSize = 256LL * 1024 * 1024;
    /** The longest project permitted (12 hours): the Go To dialog's maximum. */
    static constexpr STime s_tMaxProjectLength{43200.0};
    /** The longest element permitted (4 hours): the search panel's and the inspector's maximum length. */
    static constexpr STime s_tMaxElementLength{14400.0};

    /** Result codes of the file operations besides 0 and the file errors. */
    enum eResultCode : int
    {
        kErrNoProjectRoot = -1,
        kErrCreateDocument = -2,
        kErrWriteSetting = -3,
        kErrWriteTracks = -4,
        kErrWriteFile = -5,
        kErrNoEmbeddedProject = -6, ///< an audio file without a readable project chunk
        kErrReadTracks = -7,
        kErrFileTooLarge = -8,  ///< the file is larger than any project this program writes
        kErrDeclaresEntities = -9, ///< the document declares XML entities, which no project holds
        kErrTooManyAttributes = -10, ///< an element of the document carries more attributes than any project's
        kErrMediaNotStarted = -6,        ///< the legacy reader found the media framework not started
        kErrLegacyMediaNotStarted = 201, ///< the same, met by the movie reading itself
        kErrNotALegacyProject = -208     ///< a movie without the legacy project's document settings
    };

    explicit SProjectData(ProjectType type = eTimelineDocument);
    ~SProjectData() override;
    SProjectData(const SProjectData&) = delete;
    SProjectData& operator=(const SProjectData&) = delete;

    // ----- lifetime -----

    /** Replaces the root by a new group track with the default support tracks. */
    void CreateDefaultTrack();
    /** The master marker track and one selected audio track of the default name. */
    void CreateDefaultSupportTracks();
    /** Every setting back to its default, the tree back to the default tracks. */
    void ResetDataToDefaults();
    /**
        After the track tree was rebuilt with change records suspended (an editor import): the
        audio tracks' clip lists are built again, the summaries count as stale and the document
        raises one change, so listeners learn of the new content once.
    */
    void ContentRebuilt();
    /** Detaches every track and drops the external source record; for a closing tab. */
    void Destroy();
    /** Takes the other's settings and a copy of its tree (not its type). */
    void Copy(const SProjectData& other);

    // ----- change handling -----

    void SetMessageID(SMessageId* id) override;
    void HandleChange() override;

    // ----- settings -----

    bool SetSoundTrackVolume(const float& volume, bool broadcast);
    float GetSoundTrackVolume() const { return m_fSoundTrackVolume; }
    bool SetRefVideo(const SFileSpec& video);
    const SFileSpec& GetRefVideo() const { return m_RefVideo; }
    bool SetRefVideoRange(const SRangeTime& range);
    /**
        The range the reference video's file gives it once the player has read it (the
        project's offset, the file's length): a reading of the project, not a change of its
        settings, so the document's change is not announced; the video's markers follow a range
        that moved (their track announces them). Whether it moved.
    */
    bool ReadRefVideoRange(const SRangeTime& range);
    const SRangeTime& GetRefVideoRange() const { return m_RefVideoRange; }
    float GetVideoVolume() const { return m_fVideoVolume; }
    /** The video panel's setter; all null clears the reference video. Posts message 24 on a change. */
    bool SetVideoInfo(const SFileSpec* file, const SRangeTime* range, const float* volume);
    bool SetExportSpec(const SFileSpec& spec);
    SFileSpec GetExportSpec() const { return m_ExportSpec; }
    void ClearExportSpec() { m_ExportSpec.Reset(); }
    void SetExportSpecExcludeFileName();
    void SetLeftEdgeOffset(const STime& offset);
    const STime& GetLeftEdgeOffset() const { return m_LeftEdge; }
    void SetAdditionalInfo1(const SString& text);
    const SString& GetAdditionalInfo1() const { return m_AdditionalInfo; }
    /** The external source record, made empty on first use. */
    SExternalSourceInfo* GetExternalSourceInfo();
    /** The record when there is one. */
    const SExternalSourceInfo* FindExternalSourceInfo() const { return m_pExternalSource.get(); }
    const SFileSpec& GetProjectFile() const { return m_ProjectFile; }
    /** Lets go of the project file's exclusive-use lock, so that another document may read the file. */
    void ReleaseProjectFileUse() { m_ProjectFile.ReleaseExclusiveUse(); }
    /** Takes the project file's exclusive-use lock again; false when another holder has it. */
    bool TakeProjectFileUse() { return m_ProjectFile.IsValid() && m_ProjectFile.SetExclusiveUse(); }
    ProjectType GetProjectType() const { return m_Type; }
    unsigned long GetLastDefaultTrackNum() const { return m_ulDefaultTrackNum; }
    /** Sets the counter behind the default track names (an undo puts back the one of its step). */
    void SetLastDefaultTrackNum(unsigned long number) { m_ulDefaultTrackNum = number; }
    /** The usage flags the project's sound files are registered with. */
    SSoundFileFlags GetSoundFileFlags() const;

    // ----- tracks -----

    SSeqTrack* GetRootTrack() const { return m_pRoot.get(); }
    const std::shared_ptr<SSeqTrack>& GetRootTrackSP() const { return m_pRoot; }
    void GetTracks(SSeqTrack::TrackList& out, SSeqTrackBase::eTrackUsage mask,
                   SSeqTrackBase::eTrackSearchCriteria criteria) const;
    /** 0 is the root; others depth first. */
    std::shared_ptr<SSeqTrackBase> FindTrack(unsigned long index) const;
    long FindTrackIndex(const SSeqTrackBase* track) const;
    SSeqTrackEdit* GetMasterMarkerTrack() const;
    std::shared_ptr<SSeqTrackBase> GetPreviewTrack() const;
    void ClearPreviewTrack();
    SSeqTrack* GetHitTrack() const;
    SString NextDefaultTrackName() override;
    void GetAllAudioElementsInProject(SElementList& out) const;
    SElementPtr GetFirstElement() const;
    bool IsAnyTrackSolo();

    // ----- the summary -----

    const SElementList& GetSelectedElements();
    const SElementList& GetSelectedMarkers();
    const std::vector<std::shared_ptr<const SParamBase>>& GetSelectedVolumes();
    const std::vector<std::shared_ptr<const SParamBase>>& GetSelectedMixes();
    STime GetSelectionStart();
    STime GetSelectionEnd();
    STime GetAudioSelectionStart();
    STime GetAudioSelectionEnd();
    const std::vector<SSeqTrackBase*>& GetSelectionTracks();
    bool IsSelectedElementsInMultiTracks();
    STime GetEarliestElementStart();
    STime GetLatestElementEnd();
    void ClearSummary();
    void GenerateSummary();
    bool IsSummaryStale() const { return m_bSummaryStale; }

    // ----- extent -----

    SElementPtr GetFirstMarker() const;
    SElementPtr GetLastMarker() const;
    STime GetProjectLength();
    STime GetPlayableProjectLength();
    STime GetProjectEnd() const override;
    STime GetEarliestStart();
    /**
        The earliest start of an element or of a marker the user placed (the reference video's
        markers follow the start offset and do not count); -1 s when there is none.
    */
    STime GetEarliestContentStart();
    /** Whether the project is more than one plain cue at time 0. */
    bool IsComplex() const;

    // ----- reference-video markers -----

    void CreateVideoMarkers();
    void ClearVideoMarkers();
    void SlideVideoMarkers(const STime& newStart);

    // ----- files -----

    /** Any project-like file: audio gives the embedded project, everything else OpenRegProj. */
    int Open(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType, const SRunModeInfo* runMode,
             SResult* result);
    int OpenRegProj(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType,
                    const SRunModeInfo* runMode, SResult* result);
    /**
        The project inside an exported WAVE or AIFF file: read from its "QVR4" chunk, with no
        project file and no lock afterwards (save type 3). -45 when another holder uses the
        audio file (result code 12), -6 when it carries no readable project; on both the
        document keeps its own file and lock.
    */
    int OpenEmbeddedProj(const SFileSpec& file, eProjectSaveType& saveType, const SRunModeInfo* runMode,
                         SResult* result);
    /**
        Opens a legacy movie-based project into the document (it is read, never written: the
        caller keeps save type 1 and the document has no project file). 0; -208 (not shown)
        for a movie that is no legacy project; -43 when a file it names is not found, told with
        "SM_CANT_OPEN_PROJECT"; any other code is shown as an error of "OpSq". Nothing is shown
        when the run mode forbids message boxes. On success the first group or audio track is
        named after the file and the default-track counter is 1.
    */
    int OpenOldSequenceFileFormat(const SFileSpec& file, const SRunModeInfo* runMode = nullptr,
                                  SResult* result = nullptr);
    /**
        Reads the project of a legacy movie into the document: its audio files ('filL', found
        through their alias records), markers ('marK'), volume points ('volU'), document
        settings ('sDoc') and elements ('seqL'). 0; 201 when the media framework is not
        started; -43 when an audio file is missing; -208 without document settings; the
        container error of an item that is no well-formed atom container. Files this read
        registered are closed again when it fails.
    */
    int LoadSequenceFromMovie(SMovieEdit& movie, const SFileSpec& projectFile, const SRunModeInfo* runMode = nullptr,
                              SResult* result = nullptr);
    /**
        Appends the project as a "QVR4" chunk to an exported audio file; the document's own
        project file and lock are untouched. -45 when another holder uses the file (result
        code 12), -5 when the chunk cannot be appended (no WAVE/AIFF file, a chunk there
        already, a write error), else PrepareProjectForSave's code. Failures are shown unless
        the run mode forbids boxes.
    */
    int SaveEmbeddedProj(const SFileSpec& audioFile, const SRunModeInfo* runMode, SResult* result);
    /** Hands an editor's file to the import controller; a refusal with a reason is shown. */
    int ImportEditorFile(const SFileSpec& file, const SBitFlags& flags, eProjectSaveType& saveType,
                         const SRunModeInfo* runMode);
    /** Reads a parsed project document into the project. */
    int PostProjectOpen(SXMLDatabase& document, eProjectSaveType& saveType, const SRunModeInfo* runMode,
                        SResult* result);
    bool LoadFileList(SXMLBase& xml, SSoundFileMap& files, bool& relocated, unsigned long version,
                      const SRunModeInfo* runMode, SResult* result);
    bool LoadSeqTracks(SXMLBase& xml, SSoundFileMap& files, unsigned long version);
    /**
        Writes the project to the file and makes it the project file. The new file is written
        beside the old one and takes its place only when complete, so a failure (or a killed
        program) leaves the old file whole; deleteFirst is accepted and has no effect. A failed
        write leaves the document with the project file (and lock) it had.
    */
    int Save(const SFileSpec& file, bool deleteFirst, const SRunModeInfo* runMode, SResult* result);
    /** Builds the whole project document in memory. */
    int PrepareProjectForSave(SXMLDatabase& document);
    bool SaveFileList(SXMLBase& xml, SSoundFileMap& files, unsigned long version);
    bool SaveTrackGroup(SXMLBase& xml, SSoundFileMap& files, unsigned long version);

    /** Opens the file with the program configured for the application identifier. */
    static bool OpenFileWithApp(const SFileSpec& file, const SString& bundleId);

private:
    void GenerateTrackSummary();
    void ResetSummaryCaches();
    /** Raises a document-setting change, deferred. */
    void DocumentChanged() { Changed(kChangeDocument, true); }
    void PostMessage(eBroadcastMessage message, void* p1);

    std::shared_ptr<SSeqTrack> m_pRoot;
    STime m_LeftEdge{0.0};
    ProjectType m_Type;
    SFileSpec m_RefVideo;
    SFileSpec m_ExportSpec;
    float m_fVideoVolume = 1.0f;
    SRangeTime m_RefVideoRange{STime(-1.0), STime(-1.0)};
    SElementList m_SelectedElements;
    SElementList m_SelectedMarkers;
    std::vector<std::shared_ptr<const SParamBase>> m_SelectedVolumes;
    std::vector<std::shared_ptr<const SParamBase>> m_SelectedMixes;
    STime m_SelectionStart{-1.0};
    STime m_SelectionEnd{-1.0};
    STime m_AudioSelectionStart{-1.0};
    STime m_AudioSelectionEnd{-1.0};
    STime m_ElementStart{-1.0};
    STime m_ElementEnd{-1.0};
    std::vector<SSeqTrackBase*> m_SelectionTracks;
    bool m_bSummaryStale = true;
    bool m_bTrackSummaryStale = true;
    bool m_bSelectionInMultiTracks = false;
    bool m_bAnyTrackSolo = false;
    unsigned long m_ulDefaultTrackNum = 0;
    float m_fSoundTrackVolume = 1.0f;
    SFileSpec m_ProjectFile;
    std::unique_ptr<SExternalSourceInfo> m_pExternalSource;
    SString m_AdditionalInfo;
};
