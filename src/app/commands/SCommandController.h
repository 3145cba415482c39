#pragma once

#include <memory>
#include <vector>

#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "sequence/sound/SSoundFileFlags.h"
#include "sequence/tracks/SSeqTrack.h"

class SCueInfo;
class SElementBase;
class SLayerMix;
class SMixParam;
class SProjectController;
class SProjectData;
class SSoundController;
class SSoundFile;
class SSeqElementSmart;
class SStretchSettings;

/**
    The editing and transport commands every project has: a timeline document (through the
    product's SQVRCommandController) or a private project of the Curator, the bin or a host
    link. It decides where inserted material lands: on which track a cue, a sound file or the
    elements of another track go, when a selected placeholder is consumed, when a new track is
    made and what it is called.

    The functions here change the model directly and store no undo step; an undoable caller
    opens and closes the step around them. A failed insertion answers false and leaves the
    model as far as it got (a made track, a consumed placeholder); the product class rolls such
    an insertion back. Main thread only.
*/
class SCommandController
{
public:
    /** The name of the first hit track; later ones are numbered after it. */
    static const char16_t* const ksHitTrackName;
    /** How many numbered hit-track names are tried before the last one is taken untested. */
    static constexpr unsigned long kMaxHitTrackNumber = 999;

    SCommandController() = default;
    SCommandController(const SCommandController&) = delete;
    SCommandController& operator=(const SCommandController&) = delete;
    virtual ~SCommandController();

    /** Set by the owning project controller when it initialises. */
    void SetOwner(SProjectController* owner);
    SProjectController* GetOwner() const { return m_pOwner; }
    /** The project, for an owner that does not hold it itself. */
    void SetProject(SProjectData* project) { m_pProject = project; }
    SProjectData* GetProjectData() const { return m_pProject; }
    /** The owner's sound controller, or null. */
    SSoundController* GetSoundController() const;

    // ----- insertion -----

    /** Opens the cue with the project's file usage added and inserts its file. */
    virtual bool InsertCue(SCueInfo& cue, const SStretchSettings& stretch, bool toStart, SSeqTrack* track,
                           const STime& time, const STime& length, bool noLocate, SSeqTrack* position,
                           SSoundFileFlags flags);
    /**
        Places the file: a negative time means the playhead, a length not above 1e-5 s the
        default (a library cue's Quick Fit length, any other file's own length). *track is the
        preferred target on entry and the track used on return.
    */
    virtual bool InsertSoundFile(SSoundFile& file, bool toStart, SSeqTrack** track, const STime& time,
                                 const STime& length, bool noLocate, SSeqTrack* position);
    /** InsertSoundFile for each file, each starting again from track; true when any succeeded. */
    virtual bool InsertSoundFiles(std::vector<SSoundFile*>& files, bool toStart, SSeqTrack* track, const STime& time,
                                  const STime& length, bool noLocate, SSeqTrack* position);
    /** Inserts the source track's elements (copied, or moved with move) at the time. */
    virtual bool InsertTrack(SSeqTrack* source, SSeqTrack* target, bool move, const STime& time, bool fitFileLength,
                             bool noLocate, SSeqTrack* position, bool layered);
    /** The selected elements of from (cut or copied) into target at the time. */
    virtual bool InsertAndCutTrackElemIntoTrack(SSeqTrack* from, SSeqTrack* target, SSeqTrack* position,
                                                const STime& time, bool cut);
    /** Empties the project's audio and places the cue alone at 0 (the Curator's private project). */
    virtual bool CleanInsertCue(SCueInfo* cue, const SStretchSettings& stretch, const STime& length, bool toStart,
                                const SSoundFileFlags& flags);
    /** Removes every group and audio track directly under the master track. */
    virtual void DeleteAllAudioTracks();

    /** The length of an element placed at start: the default length here. */
    virtual STime GetRecommendedElementLength(const STime& start, const STime& length) const;
    /** The two-argument form with the per-user Quick Fit length. */
    virtual STime GetRecommendedElementLength(const STime& start) const;
    /** At the playhead. */
    virtual STime GetRecommendedElementLength() const;

    /** A private track of the selected audio elements (cut or copied), their times from the first one's start. */
    std::shared_ptr<SSeqTrack> CopySelectedElementsFromTrack(SSeqTrack* track, bool cut);

    // ----- preview track -----

    bool InsertCueForPreview(SCueInfo* cue, const SStretchSettings& stretch, const STime& length, bool toStart,
                             const SSoundFileFlags& flags);
    bool InsertTrackForPreview(SSeqTrack* source);
    void DeletePreviewTrack();

    // ----- the landing rules -----

    /** An existing track for an insertion the caller named no track for; consumes a selected placeholder. */
    SSeqTrack* LocateTrackForInsert(bool layered, const SSoundFile* file, const STime& time, SRangeTime& range,
                                    unsigned long& flags, bool& flagsSet) const;
    /** The track when it can take an insertion at the time (consuming a placeholder under it when allowed), else null. */
    SSeqTrack* CheckTrackForInsert(SSeqTrack* track, bool layered, const SSoundFile* file, bool usePlaceholder,
                                   const STime& time, SRangeTime& range, unsigned long& flags, bool& flagsSet) const;
    /** The given track when it stands for the file, else a new multi-layer track with its layer tracks. */
    SSeqTrack* CreateMultiLayerTrackForSoundFile(SSoundFile& file, SSeqTrack* track, SSeqTrack* position);
    std::shared_ptr<SSeqTrackBase> CreateTrack(SSeqTrackBase* parent, SSeqTrackBase::eTrackUsage usage,
                                               unsigned long index);
    std::shared_ptr<SSeqTrackBase> CreateAudioTrack(unsigned long index);
    SSeqTrack* GetTheMasterTrack() const;
    /** "Hit Track", then "Hit Track 1" … "Hit Track 999": the first no group, audio or mix track bears. */
    SString GetNextHitTrackName() const;

    // ----- selection -----

    /** Selects or deselects tracks and their audio elements and markers. */
    bool SelectTracks(const std::vector<std::shared_ptr<SSeqTrackBase>>& tracks, bool trackSelected, bool setTracks,
                      bool elementSelected, bool setElements);
    /** Every group, audio and mix track with its elements. */
    void SelectAll(bool selected);
    /** The elements of every group, audio and mix track; tracks untouched. */
    void SelectAllElements(bool selected);
    /** Every element of one element track, from the last to the first. */
    void SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track, bool selected);
    /** After the track's first selected audio element or marker, every later one is selected too. */
    bool SelectElementsToEnd(SSeqTrackBase* track, bool unused);
    /** True when the list was not empty. */
    bool SelectElementsInVector(const SElementList& elements, bool selected);
    SElementPtr GetFirstSelectedElement() const;
    /** Selected audio tracks; none when the first of them is a layer track. */
    unsigned long GetNumSelectedMainAudioTracks() const;
    SSeqTrack* GetFirstSelectedMainAudioTrack() const;
    /** Selected group or audio tracks; none when the first of them is a layer track. */
    unsigned long GetNumSelectedMainGroupOrAudioTracks() const;
    SSeqTrack* GetFirstSelectedMainGroupOrAudioTrack() const;
    /** Selected group or audio tracks, layer tracks counted. */
    unsigned long GetNumSelectedGroupOrAudioTracks() const;
    SSeqTrack* GetFirstSelectedGroupOrAudioTrack() const;

    // ----- transport -----

    bool IsPlaying() const;
    /** Plays from the playhead; toPlayStop only to the end of the play range. */
    bool StartPlaying(bool toPlayStop) const;
    bool TogglePlaying() const;
    /** Plays from the left edge. */
    bool PlayFromStart() const;
    bool GotoStart() const;
    /** To the latest element end (the left edge in an empty project). */
    bool GotoEnd() const;
    void SetPlayRange(const SRangeTime& range) const;
    /** The project's soundtrack volume, 0 to 2. */
    bool SetSoundTrackVolume(float volume);

    // ----- element edits -----

    bool MoveElement(const SElementPtr& element, const STime& start);
    virtual bool ElementExtendLeft(const SElementPtr& element, const STime& offset);
    virtual bool ElementExtendRight(const SElementPtr& element, const STime& offset);
    /** The track's selected audio elements slide together. */
    virtual bool SlideElements(SSeqTrackBase* track, const STime& offset);
    /** The selected audio elements of every track that holds the selection. */
    virtual bool SlideSelectedElements(const STime& offset);
    /** Stops playback, then extends or shortens the element at its right edge to the length; not for a cue's preview. */
    virtual bool SetElementLength(const SElementPtr& element, const STime& length);
    /** The element can take the length: it is on a track, the length is above 0 and it plays no cue's preview file. */
    static bool IsElementLengthEditable(const SElementPtr& element, const STime& length);
    /**
        The edit alone of SetElementLength: the element's right edge moved to the length, the
        transport left as it is (whoever plays the element stops and starts it around the edit).
    */
    bool ChangeElementLength(const SElementPtr& element, const STime& length);
    /** The beginning flag; clearing it clears looping too. */
    virtual bool SetBeginningOnElement(SElementBase* element, bool on);
    /** The ending flag; setting it clears looping. */
    virtual bool SetEndingOnElement(SElementBase* element, bool on);
    /** The loopable flag; setting it sets the beginning and clears the ending. */
    virtual bool SetLoopableOnElement(SElementBase* element, bool on);
    virtual bool SetVariationOnElement(SSeqElementSmart& element, long index);
    virtual bool SetVariationOnElementUsingBlockNumber(SSeqElementSmart& element, long block);
    virtual bool SetCustomizedOnElement(SSeqElementSmart& element, bool on);
    virtual bool SetSectionLockOnElement(SSeqElementSmart& element, bool on);
    virtual bool SetSectionOnElement(SSeqElementSmart& element, const SString& section);
    /** Removes the track from its parent. */
    bool DeleteTrack(const std::shared_ptr<SSeqTrackBase>& track);

    // ----- the playhead -----
    /**
        Moves the playhead (raised to the left edge); refused while playing unless whilePlaying,
        which stops and restarts playback around the move.
    */
    bool PlayheadLocateAbsolute(const STime& time, bool whilePlaying, bool bringIntoView) const;
    bool PlayheadLocateRelative(const STime& offset, bool whilePlaying, bool bringIntoView) const;
    /** Scrolls the time into view: nothing here. */
    virtual void BringPtIntoView(const STime& time) const;
    /**
        Whether the project uses the file, as the source of a group track or of an audio
        element: used 1 and false (the question needs no further answer), else used 0 and true.
    */
    bool OnIsSoundFileUsed(SSoundFile* file, unsigned long* used) const;
    /** The playhead: the sound controller's time, 0 without one. */
    STime GetPlayheadTime() const;
    bool StopPlaying() const;

    /** Element flag bits the edits set. */
    static constexpr unsigned long kBeginningFlag = 0x10;
    static constexpr unsigned long kEndingFlag = 0x20;
    static constexpr unsigned long kLoopableFlag = 0x40;

    // ----- mixes -----

    /**
        Stores the layer mix in the point: with custom the point is marked custom and keeps its
        mix number, else it takes the number. False when the point has no mix track.
    */
    virtual bool SetMixLayer(SMixParam& point, unsigned long mixNumber, const SLayerMix& mix, bool custom);
    /** The point takes the cue's preset mix; false when the point has no mix track or keeps its mix. */
    virtual bool SetMixLayer(SMixParam& point, unsigned long mixNumber);
    /**
        On a group track only: the element's whole mix track becomes the one preset mix, after
        the tell-once warning when asked. False when nothing changed.
    */
    virtual bool SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn);

protected:
    /** The index in the master track's children the position track has, or append. */
    unsigned long PositionIndex(SSeqTrack* position) const;
    /** The first unlocked group track standing for the file with no audio element in the range. */
    SSeqTrack* FindFreeGroupTrack(const SSoundFile* file, const SRangeTime& range) const;
    /** A new audio track at the position's index, with the project's next default name. */
    SSeqTrack* NewAudioTrack(SSeqTrack* position);

    /** Notes that the model changed: the product class's rollback of a failed insertion asks. */
    void Touch() const { m_bTouched = true; }

    SProjectController* m_pOwner = nullptr;
    SProjectData* m_pProject = nullptr;
    mutable bool m_bTouched = false;
};
