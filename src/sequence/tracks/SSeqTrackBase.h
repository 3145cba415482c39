#pragma once

#include <cstdint>
#include <memory>

#include "foundation/messaging/SChanges.h"
#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/xml/SXMLBase.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFileMap.h"
#include "sequence/tracks/SViewExtrasBase.h"

class SProjectDataBase;
class SSeqTrack;

/**
    A node of the project's track tree: a name, a class, a usage, the enabled, selected and
    locked marks, the links to its parent track and to its project, and its view settings.

    A track is the change record through which it and its elements announce their edits. When
    its queued change is delivered it passes a translated copy of its flags on (to its parent
    when that parent has a parent of its own, otherwise to the project), and, while it belongs
    to a project, it announces message 5 (TrackChanged) with its own flags. The translation
    turns the track's own flags into those of a sub-track: 0x4000 enabled or solo → 0x80000,
    0x10000 name or lock → 0x200000, 0x8000 selected → 0x100000, 0x2000 attached → 0x40000,
    0x1000 detached → 0x20000; element flags pass unchanged.

    Tracks are held by shared pointers: the parent owns its children, the project the root.
    Main thread only.
*/
class SSeqTrackBase : public SChanges
{
public:
    enum eTrackClass : std::int32_t
    {
        eTrackClassNone = 0,
        eTrackClassEdit = 1,     ///< element track, "Edit"
        eTrackClassSequence = 2, ///< sequence track, "Sequence"
        eTrackClassParam = 3,    ///< value automation track, "Param"
        eTrackClassMix = 4       ///< mix automation track, "Mix"
    };

    /** What a track is for, as bits; a track may carry several. */
    enum eTrackUsage : std::uint32_t
    {
        eUsageNone = 0,
        eUsageGroup = 0x1,      ///< the assembled cues and library blocks of one cue
        eUsageAudio = 0x2,      ///< audio elements; with a source file, a layer track
        eUsageMix = 0x4,        ///< mix automation
        eUsageMarkers = 0x8,
        eUsageParam = 0x10,     ///< value automation
        eUsagePreview = 0x40,   ///< never saved
        eUsageVolume = 0x10000, ///< with Param
        eUsagePan = 0x20000     ///< with Param
    };

    /** Which tracks a query takes; other values take none. */
    enum eTrackSearchCriteria : std::int32_t
    {
        eTrackSearchAny = 0,
        eTrackSearchSelected = 1,
        eTrackSearchNotSelected = 2,
        eTrackSearchEnabled = 3,
        eTrackSearchDisabled = 4,
        eTrackSearchHasSelectedElement = 5 ///< element tracks only
    };

    /** The usage bits that travel with copies; the preview and other high bits stay. */
    static constexpr std::uint32_t kUsageCopyMask = 0x00FFFFFF;

    static constexpr unsigned long kChangeTargetRange = 0x20;
    static constexpr unsigned long kChangeDetached = 0x1000;
    static constexpr unsigned long kChangeAttached = 0x2000;
    static constexpr unsigned long kChangeEnabled = 0x4000;
    static constexpr unsigned long kChangeSelected = 0x8000;
    static constexpr unsigned long kChangeName = 0x10000;

    explicit SSeqTrackBase(eTrackUsage usage = eUsageNone);
    SSeqTrackBase& operator=(const SSeqTrackBase&) = delete;
    /** Removes the track's queued messages before it goes. */
    ~SSeqTrackBase() override;

    // ----- change record -----

    /** 5 (TrackChanged) while the track belongs to a project, else none. */
    eBroadcastMessage ChangeMessage() const override;
    /** Passes the translated flags to the parent or the project (see the class comment). */
    void HandleChange() override;

    // ----- marks -----

    /** Stores the usage word; no change flag. */
    virtual void SetUsage(eTrackUsage usage);
    /** A change raises 0x4000. */
    virtual bool SetEnabled(bool enabled);
    /** A change raises 0x10000. */
    virtual bool SetLocked(bool locked);
    virtual bool IsSolo() const;
    /** Tracks without elements have no solo; does nothing. */
    virtual bool SetSolo(bool solo);

    /** Appends the track's elements of the kinds in mask that meet the criteria; none here. */
    virtual void GetElements(SElementList& out, SElementBase::eElementType mask,
                             SElementBase::eElementSearchCriteria criteria) const;
    /** The same, within a range; none here. */
    virtual void GetElements(SElementList& out, SElementBase::eElementType mask,
                             SElementBase::eElementSearchCriteria criteria, const SRangeTime& range) const;

    /** Restores this track in place from another (undo): name, selection, usage, default-name mark, view settings. */
    virtual void CopyInternally(const SSeqTrackBase* other);
    /**
        The same restore from a track that is given up: what it holds may move here instead of
        being copied, and it is left emptied. Only for a track nothing else refers to.
    */
    virtual void TakeInternally(SSeqTrackBase& other) { CopyInternally(&other); }
    /** Whether track is this one; otherwise counts this track and returns false. */
    virtual bool FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const;
    virtual STime GetLength() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual bool IsCriteria(eTrackSearchCriteria criteria) const;
    /** A deep copy held by a new shared pointer. */
    virtual std::shared_ptr<SSeqTrackBase> MakeCopy() const = 0;
    /** A diagnostic hook; no effect. */
    virtual void LogObject() const;
    /**
        Writes a `SeqTrack` node under node (load false), or reads the `SeqTrack` node that node
        is (load true). With nested the track's node stays current for a subclass to go on;
        otherwise the document's current node is put back.
    */
    virtual bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                           bool nested);
    virtual void SetClass(eTrackClass trackClass);
    /** Stores the project and, when there is one, takes its sender id. */
    virtual void SetParentProject(SProjectDataBase* project);

    // ----- plain state -----

    /** A change stores the name, clears the default-name mark and raises 0x10000. */
    bool SetName(const SString& name);
    /** The project's next default track name ("Track" without a project); raises 0x10000. */
    void SetNameToDefault();
    /** A change raises 0x8000. */
    bool SetSelected(bool selected);

    const SString& GetName() const { return m_Name; }
    bool IsDefaultName() const { return m_bDefaultName; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsSelected() const { return m_bSelected; }
    bool IsLocked() const { return m_bLocked; }
    eTrackClass GetClass() const { return m_Class; }
    eTrackUsage GetUsage() const { return m_Usage; }
    /** True for mask 0; otherwise whether the usage shares a bit with the mask. */
    bool IsUsage(std::uint32_t mask) const;

    /** Places the track under a parent (or none): it takes the parent's project, or its sender id. */
    void SetParentTrack(SSeqTrack* parent);
    SSeqTrack* GetParentTrack() const { return m_pParentTrack; }
    SProjectDataBase* GetParentProject() const { return m_pProject; }

    /** The view settings, made on first use; none without a project. */
    SViewExtrasBase* GetViewExtras();
    /** The view settings, asking the project for new ones when there are none yet. */
    SViewExtrasBase* CreateViewExtras();

    /** "Edit", "Sequence", "Param", "Mix"; "UnknownType" for any other value. */
    static SString SeqTrackClassToString(eTrackClass trackClass);
    /** "Edit" 1, "Sequence" 2, "Param" 3; anything else, "Mix" included, 0. */
    static eTrackClass StringToSeqTrackClass(const SString& text);

    /** The flags a track passes to its parent or project for its own flags. */
    static std::uint32_t TranslateFlagsForParent(std::uint32_t flags);

    /** Writes or reads the track's `usage` values on the current node. */
    void SerializeUsage(bool load, SXMLBase* xml);

protected:
    /** The copy behind the concrete tracks' copies: the marks, the name and the view settings; no links, class or usage. */
    SSeqTrackBase(const SSeqTrackBase& other);

private:
    bool m_bDefaultName = true;
    SString m_Name;
    SSeqTrack* m_pParentTrack = nullptr;
    SProjectDataBase* m_pProject = nullptr;
    std::unique_ptr<SViewExtrasBase> m_pViewExtras;
    eTrackClass m_Class = eTrackClassNone;
    eTrackUsage m_Usage = eUsageNone;
    bool m_bEnabled = true;
    bool m_bSelected = false;
    bool m_bLocked = false;
};
