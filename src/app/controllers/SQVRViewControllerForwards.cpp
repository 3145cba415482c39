// What the panes ask of the command controller through the view controller, passed on
// unchanged: one line each, so a new command joins the table with one more.

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRViewController.h"
#include "sequence/tracks/SSeqTrack.h"

// The null test stands first and && stops there, so without a command controller the answer is
// false and nothing is called. A caller therefore cannot tell a missing controller from a command
// that answered false. No marker is named here, so which one goes is settled beyond this call.
bool SQVRViewController::RemoveMarker()
{
    return m_pCommand != nullptr && m_pCommand->RemoveMarker();
}

bool SQVRViewController::SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected)
{
    return m_pCommand != nullptr && m_pCommand->SelectTrack(track, selected);
}

// Has no result, so with m_pCommand null the request is dropped and the caller gets no sign of it.
// The plain if stands in for the && form, which needs a value to return.
void SQVRViewController::UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track)
{
    if (m_pCommand != nullptr)
        m_pCommand->UnselectAllTracksExcept(track);
}

void SQVRViewController::SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectTrackExclusive(track);
}

bool SQVRViewController::SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled)
{
    return m_pCommand != nullptr && m_pCommand->SetTrackEnabled(track, enabled);
}

bool SQVRViewController::SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo)
{
    return m_pCommand != nullptr && m_pCommand->SetTrackSolo(track, solo);
}

bool SQVRViewController::SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    return m_pCommand != nullptr && m_pCommand->SetTrackLocked(track, locked);
}

// Track and target are handed over as they come: neither a null pointer nor a track moved onto
// itself is caught here, so such cases rest with the command controller.
bool SQVRViewController::MoveTrack(const std::shared_ptr<SSeqTrackBase>& track,
                                   const std::shared_ptr<SSeqTrackBase>& target, bool after)
{
    return m_pCommand != nullptr && m_pCommand->MoveTrack(track, target, after);
}

void SQVRViewController::SelectElement(const SElementPtr& element, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectElement(element, selected);
}

void SQVRViewController::AddToSelectionElement(const SElementPtr& element, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->AddToSelectionElement(element, selected);
}

void SQVRViewController::ToggleSelectionElement(const SElementPtr& element)
{
    if (m_pCommand != nullptr)
        m_pCommand->ToggleSelectionElement(element);
}

void SQVRViewController::SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectAllElements(track);
}

void SQVRViewController::SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectAllElementsExclusive(track);
}

// The offset goes on with its sign and size untouched; no limit against the element's length or
// its neighbours is applied at this level.
bool SQVRViewController::ElementExtendLeft(const SElementPtr& element, const STime& offset)
{
    return m_pCommand != nullptr && m_pCommand->ElementExtendLeft(element, offset);
}

bool SQVRViewController::ElementExtendRight(const SElementPtr& element, const STime& offset)
{
    return m_pCommand != nullptr && m_pCommand->ElementExtendRight(element, offset);
}

bool SQVRViewController::SlideElements(const std::shared_ptr<SSeqTrackBase>& track, const STime& offset)
{
    // The command is given a raw pointer here, so no ownership passes with the call. An empty
    // shared_ptr turns into a null pointer and is still passed on.
    return m_pCommand != nullptr && m_pCommand->SlideElements(track.get(), offset);
}

// Unlike SlideElements, this names no track or element: the caller supplies just the offset, and
// what moves is decided beyond this call.
bool SQVRViewController::SlideSelectedElements(const STime& offset)
{
    return m_pCommand != nullptr && m_pCommand->SlideSelectedElements(offset);
}

bool SQVRViewController::RemoveVolumePoint()
{
    return m_pCommand != nullptr && m_pCommand->RemoveVolumePoint();
}

// The track arrives as a raw pointer, unlike in the other track requests here, and goes on without
// a null test or a check of its usage.
bool SQVRViewController::AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value)
{
    return m_pCommand != nullptr && m_pCommand->AddVolumePoint(volumeTrack, time, value);
}

bool SQVRViewController::SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value)
{
    return m_pCommand != nullptr && m_pCommand->SetVolumePoint(point, time, value);
}

void SQVRViewController::SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectVolumePoint(point, selected);
}

void SQVRViewController::SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                                       const SBitFlags& keys)
{
    if (m_pCommand != nullptr)
        m_pCommand->SlideParticle(element, particle, time, keys);
}

void SQVRViewController::ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys)
{
    if (m_pCommand != nullptr)
        m_pCommand->ClickParticle(element, particle, keys);
}

void SQVRViewController::SelectMix(const std::shared_ptr<SParamBase>& point, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectMix(point, selected);
}

void SQVRViewController::SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length)
{
    if (m_pCommand != nullptr)
        m_pCommand->SetMixLength(point, length);
}

bool SQVRViewController::InsertHitFile(const SString& set, const SString& file,
                                       const std::shared_ptr<SSeqTrackBase>& track, const STime& time)
{
    // The argument order changes on the way: time comes before the track. The cast gives null both
    // for an empty track and for one that is not an SSeqTrack, and the command is still called
    // with that null; such a track is not refused here.
    return m_pCommand != nullptr &&
           m_pCommand->InsertHitFile(set, file, time, dynamic_cast<SSeqTrack*>(track.get()));
}

bool SQVRViewController::InsertSoundFile(SSoundFile* file, const std::shared_ptr<SSeqTrackBase>& track,
                                         const STime& time)
{
    // Needs no cast, since the base pointer is what the command is given; a track that
    // InsertHitFile would turn into null arrives here as it is.
    return m_pCommand != nullptr && m_pCommand->InsertSoundFile(file, track.get(), time);
}

bool SQVRViewController::AddMarker(const STime& time)
{
    // The marker kind is fixed to eMarkerPlain, so a marker of another kind cannot be asked for
    // through this method.
    return m_pCommand != nullptr && m_pCommand->AddMarker(time, SElementMarker::eMarkerPlain);
}

bool SQVRViewController::RenameMarker(const SString& name)
{
    return m_pCommand != nullptr && m_pCommand->RenameMarker(name);
}

bool SQVRViewController::MoveMarkersBy(const STime& offset)
{
    return m_pCommand != nullptr && m_pCommand->MoveMarkersBy(offset);
}

void SQVRViewController::SelectMarker(const SElementPtr& marker, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->SelectMarker(marker, selected);
}

void SQVRViewController::AddToSelectionMarker(const SElementPtr& marker, bool selected)
{
    if (m_pCommand != nullptr)
        m_pCommand->AddToSelectionMarker(marker, selected);
}

void SQVRViewController::ToggleSelectionMarker(const SElementPtr& marker)
{
    if (m_pCommand != nullptr)
        m_pCommand->ToggleSelectionMarker(marker);
}
