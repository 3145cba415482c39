#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/messaging/SChanges.h"
#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/xml/SXMLBase.h"
#include "sequence/elements/SParticle.h"
#include "sequence/sound/SSoundFileMap.h"

class SEnvelope;
class SSeqTrack;
class SSeqTrackEdit;
class SSoundClip;
class SSoundFile;

class SElementBase;
/** Elements are always shared: by their track, by undo snapshots, by selections. */
using SElementPtr = std::shared_ptr<SElementBase>;
/** A list of elements, in the order a track or a query gives them. */
using SElementList = std::vector<SElementPtr>;

/**
    The timeline element: one piece of a track (an assembled cue, a library block, an audio-file
    clip, a marker, a legacy mood-marker mix) placed over a time range. It holds what every kind
    shares: the range, a name, the enabled and selected marks, a flag word the kinds interpret,
    fade lengths, a gain, an optional source file it counts itself a user of, its particles and
    the track that holds it.

    The range length and the duration are separate: edits of the content set the duration, and
    when the change is handled the range end follows it. Every edit is a change of the element's
    change record; when its queued message is delivered the element reconciles its length and
    hands the flags to its track, through which they reach the rest of the program.

    Element change flags: 0x1 left its track (immediate), 0x2 added, 0x4 timing, 0x8 content
    (enabled, gain, fades, flag word), 0x10 selection, 0x20 name, 0x40 being loaded or copied
    (keeps the change out of the layer tracks), 0x80 to 0x200 the kinds' mix changes; all but
    0x1 deferred.

    Times compare within 1e-5 s unless a method says "exactly". Main thread only.
*/
class SElementBase : protected SRangeTime, public SChanges
{
public:
    /** The kinds, as bits: queries take masks of them. */
    enum eElementType : std::uint32_t
    {
        eElementNone = 0,
        eElementSmart = 1,      ///< assembled cue, "SmartBlock"
        eElementFile = 2,       ///< audio-file clip, "FileBlock"
        eElementBlock = 4,      ///< library block, "ElementBlock"
        eElementMarker = 8,     ///< marker, "Marker"
        eElementMixLegacy = 16, ///< legacy mood-marker mix, "MoodMarker"
        eElementAudio = 7,      ///< the kinds that play audio
        eElementAll = 0xFFFFFFFFu
    };

    /** Which elements a query takes; other values take none. */
    enum eElementSearchCriteria : std::int32_t
    {
        eSearchAny = 0,
        eSearchSelected = 1,
        eSearchNotSelected = 2,
        eSearchEnabled = 3,
        eSearchDisabled = 4
    };

    static constexpr unsigned long kChangeLeftTrack = 0x1;
    static constexpr unsigned long kChangeAdded = 0x2;
    static constexpr unsigned long kChangeTiming = 0x4;
    static constexpr unsigned long kChangeContent = 0x8;
    static constexpr unsigned long kChangeSelection = 0x10;
    static constexpr unsigned long kChangeName = 0x20;
    static constexpr unsigned long kChangeLoading = 0x40;
    static constexpr unsigned long kChangeMix = 0x380;

    /** What PropagateIntoLayer hands on: the layer elements, the mix. */
    static constexpr std::uint32_t kPropagateElements = 0x1;
    static constexpr std::uint32_t kPropagateMix = 0x2;

    SElementBase();
    SElementBase(const SElementBase&) = delete;
    SElementBase& operator=(const SElementBase&) = delete;
    /** Releases the source file's use, except while the program shuts down. */
    ~SElementBase() override;

    // ----- the range (track time while on a track) -----

    using SRangeTime::GetEnd;
    using SRangeTime::GetStart;
    using SRangeTime::IncludeTime;
    using SRangeTime::ExcludeTime;
    using SRangeTime::IsRangeInRange;
    using SRangeTime::SetLength;
    using SRangeTime::SetTimes;
    using SRangeTime::SlideRelative;
    using SRangeTime::SnapAfterTime;
    using SRangeTime::SnapBeforeTime;
    using SRangeTime::SnapQuantize;
    using SRangeTime::Spacing;

    /**
        Moves the start. A move of more than 1e-5 s caches the range from before the edit,
        marks both ranges for the track's redraw and raises 0x4; the value is stored always.
    */
    void SetStart(const STime& start) override;
    /** Moves the end, as SetStart. */
    void SetEnd(const STime& end) override;
    /** end − start. */
    STime GetLength() const override;
    /** start <= t < end: a time equal to the start is inside, one equal to the end is not. */
    bool TimeInRange(const STime& t) const override;
    /** A copy of the range. */
    SRangeTime GetRange() const { return SRangeTime(m_Start, m_End); }

    // ----- kind -----

    /** A deep copy of the same kind, on no track. */
    virtual SElementPtr MakeCopy() const = 0;
    virtual eElementType GetType() const = 0;

    /**
        Runs when the element's queued change is delivered: unless it left its track, a timing
        or content change makes the range length follow the duration (the track then repairs
        overlaps) and refreshes the layer tracks; then every flag goes on to the track.
    */
    void HandleChange() override;

    virtual bool CanRazor(const STime& t) const;
    virtual bool CanSmartRazor() const;
    virtual bool CanSmartExtend() const;
    virtual bool CanExtendLeft() const;
    virtual bool CanExtendRight() const;
    virtual bool CanJoin(SElementBase& other) const;
    virtual bool IsCompatibleToElement(const SElementBase& other) const;
    /** Joins the other element into this one; the base joins nothing. */
    virtual bool JoinElement(SElementBase& other);
    /** The element cut into its parts as a new track of their own; none here. */
    virtual std::unique_ptr<SSeqTrackEdit> SmartRazor();

    // ----- content -----

    /** Sets or clears the bits of the flag word; a change raises 0x8. */
    virtual bool SetFlag(unsigned long mask, bool on);
    /** Replaces the flag word; a change raises 0x8. */
    virtual bool SetFlags(unsigned long flags);
    std::uint32_t GetElementFlags() const { return m_FlagWord.m_Flags; }
    /** The length the content asks for. */
    virtual STime GetDuration() const;
    /** A change of more than 1e-5 s raises 0x4 and repairs fades that no longer fit. */
    virtual bool SetDuration(const STime& duration);
    virtual bool UserMayControlQuickFades() const;
    /** The fade-out length the envelope uses. */
    virtual STime CalcRightFadeLength() const;
    /** 10 s, or the duration once either fade is longer than that. */
    virtual STime SuggestedMaxFadeLength() const;
    /** When the fades exceed the duration, each longer than half the duration becomes half. */
    virtual bool FixFadeLengthsIfInvalid();
    /** The name; with withFile, prefixed by the source file's display name and " /" when it has one. */
    virtual SString GetName(bool withFile) const;
    /** Whether the element has no source file. */
    virtual bool IsPlaceHolder() const;
    virtual bool IsCriteria(eElementSearchCriteria criteria) const;
    /** How many playable clips the element yields; none here. */
    virtual long GetNumSoundClips() const;
    /** The element's fades and gain over its range. */
    virtual void GetEnvelope(SEnvelope& envelope) const;
    virtual bool IsHitFile() const;
    /**
        Writes the element's `Element` node under node (load false), or reads it from node, the
        `Element` node (load true). files maps file-list indexes to the open sound files.
    */
    virtual bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version);
    virtual bool SlideParticle(const SParticle& particle, const STime& t, const SBitFlags& keys);
    virtual bool ClickParticle(const SParticle& particle, const SBitFlags& keys);
    /** Moves the start by d and shortens the duration by d; false for |d| < 1e-5 s. */
    virtual bool ExtendLeft(const STime& d);
    /** Lengthens the duration by d; refused when it would be shorter than one sample at 44100 Hz. */
    virtual bool ExtendRight(const STime& d);
    /** Moves the element to another track (or none), telling the old track at once. */
    virtual void SetTrack(SSeqTrackEdit* track);
    /** Rebuilds the particles: the fade handles here; kinds call this first, then add theirs. */
    virtual void GenerateParticles();
    /** The kinds' work after a timing or content change; none here. */
    virtual void PerformElementChangedTasks();
    /** Passes the element's content into one layer track; nothing here. */
    virtual void PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer, bool insert);
    /** Fills clip index in element time; returns the clip's length, 0 (the clip left alone) here. */
    virtual STime GetSoundClipTimings(long index, SSoundClip& clip) const;
    /** Makes this element a copy of the other, detached from its track. */
    virtual void Copy(const SElementBase& other);
    /**
        Cuts the element at t (element time): it keeps the part before t; with copy, a copy
        holding the rest is returned. Nothing for a cut at the start, nor for one that would
        leave either side shorter than one sample.
    */
    virtual SElementPtr Razor(const STime& t, bool copy);

    // ----- plain state -----

    /** Releases the old file's use and counts one use of the new one. No change flag. */
    void SetSourceFile(SSoundFile* file);
    SSoundFile* GetSourceFile() const { return m_pSourceFile; }
    SSeqTrackEdit* GetTrack() const { return m_pTrack; }

    /** Each setter returns whether the value changed; a change raises its flag. */
    bool SetEnabled(bool enabled);
    /** The gain, compared exactly; 1.0 is unity. */
    bool SetBlockVolume(float gain);
    bool SetName(const SString& name);
    /** Refused while the track is locked. */
    bool SetSelected(bool selected);
    /** Clamped into 0..duration; shortens the right fade when both no longer fit. */
    bool SetLeftFadeLength(const STime& length);
    /** Clamped into 0..duration; shortens the left fade when both no longer fit. */
    bool SetRightFadeLength(const STime& length);

    bool IsEnabled() const { return m_bEnabled; }
    bool IsSelected() const { return m_bSelected; }
    float GetBlockVolume() const { return m_fGain; }
    const STime& GetLeftFadeLength() const { return m_LeftFade; }
    const STime& GetRightFadeLength() const { return m_RightFade; }

    /** The particles, rebuilt first when stale. */
    const SParticleSet& GetParticles();
    void GenerateParticlesIfNeeded();
    void SetParticlesStale() { m_bParticlesStale = true; }
    bool AreParticlesStale() const { return m_bParticlesStale; }

    /** Clip index in track time; returns its length, 0 for an index past the clips. */
    STime GetSoundClip(long index, SSoundClip& clip) const;
    /** t − start while on a track, else t. */
    STime TrackTime2ElementTime(const STime& t) const;
    /** The source file's length; 0 without one. */
    STime GetSourceFileLength() const;
    /** The next element of the track when it starts at or before this one's end. */
    SElementPtr NextContiguousElement() const;
    /** The previous element of the track when it ends at or after this one's start. */
    SElementPtr PrevContiguousElement() const;
    /** Whether the track is a layer track: a sequence track of usage exactly Audio with a source file. */
    bool ElementIsOnLayerTrack() const;
    /**
        Hands the element's content to each layer track under its sequence track (bit 1: its
        layer elements, bit 2: its mix), unless it is being loaded or copied.
    */
    void PropagateIntoLayeredTracks(const SBitFlags& what, bool insert);

    /** The XML type value of a kind; empty for any other value. */
    static SString ElementTypeToString(eElementType type);
    /** The kind of an XML type value, compared exactly; 0 for any other text. */
    static eElementType StringToElementType(const SString& text);

    /** A diagnostic hook; no effect. */
    virtual void LogObject() const;

protected:
    /** Adds the element's current range to its track's change record, for the redraw. */
    void CacheRangeInTrack();
    /** Adds a particle to the set. */
    void AddParticle(const SParticle& particle) { AddInTimeOrder(m_Particles, particle); }
    /** The track forgot the element without telling it (the track is going); nothing here. */
    virtual void TrackDropped() {}
    /** The element plays another file now (a layer track gives its own); nothing here. */
    virtual void SourceFileChanged() {}

    SParticleSet m_Particles;

private:
    friend class SSeqTrackEdit;
    /** Forgets the track without telling it: the track no longer holds the element. */
    void DropTrack()
    {
        m_pTrack = nullptr;
        TrackDropped();
    }

    SBitFlags m_FlagWord;
    bool m_bParticlesStale = true;
    SSeqTrackEdit* m_pTrack = nullptr;
    SSoundFile* m_pSourceFile = nullptr;
    STime m_Duration = 0.0;
    SString m_Name;
    STime m_RightFade = 0.0;
    STime m_LeftFade = 0.0;
    float m_fGain = 1.0f;
    bool m_bEnabled = true;
    bool m_bSelected = false;
    /** Read from a node whose `SoundFileIndex` was empty: without a source it writes that again. */
    bool m_bEmptyFileIndex = false;
};
