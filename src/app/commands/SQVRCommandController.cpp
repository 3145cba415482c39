/*
 * Brackets edits with undo, clears selections, and works out how long a new element should be. A
 * prepare call snapshots the track tree into an action that PostProjectUndo stores;
 * FinishInsertion ends an insertion's step by commit or by rollback. The undo controller, snap
 * points and view belong to the owning SQVRProjectController, and without that owner the methods
 * that need them do nothing or return an empty result. A recommended length comes from a music-out
 * marker, then a snap point, then the proposed length.
 */
#include "app/commands/SQVRCommandController.h"

#include <string>

#include "app/commands/SUndoStep.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SUndoAction.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/text/SText.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
/** The least distance from the time a global snap point must keep to be extended to. */
constexpr double kMinGlobalSnapDistance = 0.5;
} // namespace

// The parts receive *this before the members below are initialised, so their constructors may keep
// the reference but must not use those members. The string table is looked up by this source
// file's path.
SQVRCommandController::SQVRCommandController(SQVRCommandServices* services)
    : SQVRCommandEdits(*this),
      SQVRCommandSettings(*this),
      SQVRCommandRazors(*this),
      SQVRCommandMarkers(*this),
      SQVRCommandHitFiles(*this),
      SQVRCommandVolume(*this),
      SQVRCommandTiming(*this),
      SQVRCommandSelection(*this),
      SQVRCommandTracks(*this),
      SQVRCommandExport(*this),
      SQVRCommandVideo(*this),
      SQVRCommandCurator(*this),
      m_pStrings(SText::Get()->GetStringPak(__FILE__)),
      m_pServices(services)
{
}

SQVRCommandController::~SQVRCommandController() = default;

SQVRProjectController* SQVRCommandController::GetQVROwner() const
{
    // Null when there is no owner or it is of another type; callers test for it.
    return dynamic_cast<SQVRProjectController*>(m_pOwner);
}

// ----- the undo bracket -----

SString SQVRCommandController::GetUndoName(const char* key) const
{
    if (m_pStrings != nullptr)
        return m_pStrings->GetString(key);
    // Without a string table the key itself becomes the name, widened character by character,
    // which suits plain ASCII keys.
    const std::string ascii(key);
    return SString(std::u16string(ascii.begin(), ascii.end()));
}

// The action returned is not yet on the undo list; PostProjectUndo puts it there after the edit.
// It must be prepared before the edit, as it holds the tree from that moment.
std::shared_ptr<SUndoAction> SQVRCommandController::PrepareProjectUndo(const SString& name) const
{
    SQVRProjectController* owner = GetQVROwner();
    if (owner == nullptr || m_pProject == nullptr)
        return nullptr;
    // Taking the snapshot copies the whole tree: none of that is a change of the document.
    SStSuspendChanges suspend;
    return owner->GetUndoController().PrepareUndo(m_pProject->GetRootTrackSP(), name);
}

std::shared_ptr<SUndoAction> SQVRCommandController::PrepareVideoUndo(const SString& name) const
{
    SQVRProjectController* owner = GetQVROwner();
    if (owner == nullptr || m_pProject == nullptr)
        return nullptr;
    SStSuspendChanges suspend;
    return owner->GetUndoController().PrepareVideoUndo(m_pProject->GetRootTrackSP(), name);
}

bool SQVRCommandController::PostProjectUndo(std::shared_ptr<SUndoAction>& action)
{
    SQVRProjectController* owner = GetQVROwner();
    if (owner == nullptr || action == nullptr)
        return false;
    const bool stored = owner->GetUndoController().PostUndo(action);
    // Comes after the posting, when it is settled which action was stored, and runs even if
    // storing failed.
    SSoundFileMgr::Get()->CloseFilesNoLongerReferenced();
    return stored;
}

bool SQVRCommandController::FinishInsertion(SUndoStep& step, bool inserted)
{
    if (!inserted)
    {
        // What the insertion did before it failed (a consumed placeholder, a new track) goes.
        if (m_bTouched)
            step.RollBack();
        // A failed insertion always abandons its step; the rollback before it is needed only if
        // something was touched.
        step.Abandon();
        return false;
    }
    // An insertion selects its own elements, so markers, mixes and volume points selected earlier
    // are cleared before the commit.
    DeselectAllMarkers();
    DeselectAllMixes();
    DeselectAllVolumePoints();
    step.Commit();
    BringSelectionIntoView();
    return true;
}

// ----- deselection -----

void SQVRCommandController::DeselectAllElements()
{
    SelectAllElements(false);
}

void SQVRCommandController::DeselectAllMarkers() const
{
    if (m_pProject == nullptr)
        return;
    // A copy is walked because deselecting a marker can change the project's list.
    const SElementList markers = m_pProject->GetSelectedMarkers();
    for (const SElementPtr& marker : markers)
        marker->SetSelected(false);
}

namespace
{
void DeselectPoints(const std::vector<std::shared_ptr<const SParamBase>>& selected)
{
    // The project's summary hands out read-only views of the live points.
    const std::vector<std::shared_ptr<const SParamBase>> points = selected;
    // The cast reaches the live points, and the copy above keeps each one alive while the summary
    // changes.
    for (const std::shared_ptr<const SParamBase>& point : points)
        std::const_pointer_cast<SParamBase>(point)->SetSelected(false);
}
} // namespace

void SQVRCommandController::DeselectAllMixes()
{
    if (m_pProject != nullptr)
        DeselectPoints(m_pProject->GetSelectedMixes());
}

void SQVRCommandController::DeselectAllVolumePoints()
{
    if (m_pProject != nullptr)
        DeselectPoints(m_pProject->GetSelectedVolumes());
}

// ----- the view -----

void SQVRCommandController::BringPtIntoView(const STime& time) const
{
    // The lanes scroll through the document's view controller.
    if (SQVRProjectController* owner = GetQVROwner())
        owner->GetViewController()->BringPtIntoView(time);
}

void SQVRCommandController::BringSelectionIntoView() const
{
    if (SQVRProjectController* owner = GetQVROwner())
        owner->GetViewController()->BringSelectionIntoView();
}

// ----- recommended lengths -----

std::optional<SSnapItem> SQVRCommandController::GetNextTrackBaseSnapPoint(const STime& time, unsigned long track) const
{
    SQVRProjectController* owner = GetQVROwner();
    if (owner == nullptr)
        return std::nullopt;
    SSnapMgr& snaps = owner->GetSnapMgr();
    std::optional<SSnapItem> global;
    STime from = time;
    // Steps over global points that are too close: from time 10, a point at 10.2 is passed and one
    // at 14 is taken.
    while (SSnapItem* item = snaps.FindFirstSnapRight(from, kSnapGlobal, 0))
    {
        if (!(item->m_Time - time < STime(kMinGlobalSnapDistance)))
        {
            // Copied by value, so the result does not depend on the snap manager's item after
            // further searches.
            global = *item;
            break;
        }
        if (!(item->m_Time > from))
            break; // no progress: the search would not end
        from = item->m_Time;
    }
    std::optional<SSnapItem> own;
    // Points of the track itself have no least distance, so one at 10.2 counts from time 10. Track
    // 0 means no track.
    if (track != 0)
        if (SSnapItem* item = snaps.FindFirstSnapRight(time, kSnapOwn, track))
            own = *item;
    if (!global)
        return own;
    if (!own)
        return global;
    // The nearer point wins, and the track's own wins a tie: a global point at 14 and an own one
    // at 12 give 12.
    return own->m_Time > global->m_Time ? global : own;
}

// Extends an element to the next meaningful time after its start; the proposed length is used only
// if no marker or snap point is found.
STime SQVRCommandController::GetRecommendedElementLength(const STime& start, const STime& length) const
{
    if (m_pProject == nullptr)
        return length;
    if (const SSeqTrackEdit* markers = m_pProject->GetMasterMarkerTrack())
        for (const SElementPtr& element : markers->GetElementList())
        {
            const auto* marker = dynamic_cast<const SElementMarker*>(element.get());
            // The first matching marker in list order decides, whatever length was proposed: start
            // 10 and a marker at 42 give 32. A marker exactly at the start does not count, so the
            // length is never zero here.
            if (marker != nullptr && marker->GetMarkerType() == SElementMarker::eMarkerMusicOut &&
                marker->GetStart() > start)
                return marker->GetStart() - start;
        }
    SSeqTrack::TrackList selected;
    m_pProject->GetTracks(selected, static_cast<SSeqTrackBase::eTrackUsage>(3), SSeqTrackBase::eTrackSearchSelected);
    // The address of the first selected track serves as its owner number for snap points. With no
    // track selected, 0 limits the search to global points.
    const auto owner = selected.empty() ? 0UL : reinterpret_cast<unsigned long>(selected.front().get());
    if (const std::optional<SSnapItem> point = GetNextTrackBaseSnapPoint(start, owner))
        return point->m_Time - start;
    return length;
}

void SQVRCommandController::BroadcastCuratorStartAndLength(const STime& time) const
{
    // A negative time stands for the playhead. The length is then measured from this resolved
    // start, so the two values sent belong together.
    STime start = time < STime(0.0) ? GetPlayheadTime() : time;
    STime length = GetRecommendedElementLength(start);
    // Delivered at once: the message carries the addresses of the two values.
    SBroadcast::Get()->BroadcastGlobal(kMsgCuratorStartAndLength, false, &start, &length);
}
