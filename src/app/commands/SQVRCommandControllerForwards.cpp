// The forwards of a timeline document's command set to the objects of its concerns: each public
// member named here keeps its place on the controller, the callers' one door.

#include "app/commands/SQVRCommandController.h"

#include "app/commands/concerns/SQVRCommandEdits.h"
#include "app/commands/concerns/SQVRCommandSettings.h"
#include "app/commands/concerns/SQVRCommandRazors.h"
#include "app/commands/concerns/SQVRCommandMarkers.h"
#include "app/commands/concerns/SQVRCommandHitFiles.h"
#include "app/commands/concerns/SQVRCommandVolume.h"
#include "app/commands/concerns/SQVRCommandSelection.h"
#include "app/commands/concerns/SQVRCommandTracks.h"
#include "app/commands/concerns/SQVRCommandExport.h"
#include "sequence/automation/SParam.h"

// ----- clipboard, deletion, duplication, gaps and crossfades -----

bool SQVRCommandController::IsEnabledCopy() { return m_pEdits->IsEnabledCopy(); }
// The cut flag travels on unchanged, and the void return gives the caller no word on whether
// anything was copied. Cut is a separate entry that does report success, so a caller that needs a
// result uses that one.
void SQVRCommandController::Copy(bool cut) { m_pEdits->Copy(cut); }
bool SQVRCommandController::Cut() { return m_pEdits->Cut(); }
bool SQVRCommandController::IsEnabledPaste() { return m_pEdits->IsEnabledPaste(); }
// Paste goes straight to m_pEdits without asking IsEnabledPaste first. The enabled query and the
// action are two independent calls, so a caller that wants the check has to make it itself.
bool SQVRCommandController::Paste() { return m_pEdits->Paste(); }
bool SQVRCommandController::IsEnabledDeleteElement() { return m_pEdits->IsEnabledDeleteElement(); }
bool SQVRCommandController::DeleteElement() { return m_pEdits->DeleteElement(); }
bool SQVRCommandController::RemoveVolumePoint() { return m_pEdits->RemoveVolumePoint(); }
// The overload without an argument belongs to m_pEdits, next to the other deletions. The overload
// that takes a marker sits with the marker commands below, so the argument list decides which
// object does the work.
bool SQVRCommandController::RemoveMarker() { return m_pEdits->RemoveMarker(); }
// Removing a mix is handled as an edit by m_pEdits, while the start, length, transition and layer
// of a mix go through m_pSettings further down.
bool SQVRCommandController::RemoveMix() { return m_pEdits->RemoveMix(); }
bool SQVRCommandController::IsEnabledRippleDelete() { return m_pEdits->IsEnabledRippleDelete(); }
bool SQVRCommandController::RippleDelete() { return m_pEdits->RippleDelete(); }
bool SQVRCommandController::IsEnabledDuplicate() { return m_pEdits->IsEnabledDuplicate(); }
bool SQVRCommandController::Duplicate() { return m_pEdits->Duplicate(); }
// Duplicating a track has its own enabled query, apart from IsEnabledDuplicate, so the state of
// one command says nothing here about the other.
bool SQVRCommandController::IsEnabledTrackDuplicate() { return m_pEdits->IsEnabledTrackDuplicate(); }
bool SQVRCommandController::DuplicateTrack() { return m_pEdits->DuplicateTrack(); }
bool SQVRCommandController::IsEnabledCloseGaps() { return m_pEdits->IsEnabledCloseGaps(); }
bool SQVRCommandController::CloseGaps() { return m_pEdits->CloseGaps(); }
bool SQVRCommandController::IsEnabledCrossfade() { return m_pEdits->IsEnabledCrossfade(); }
bool SQVRCommandController::Crossfade() { return m_pEdits->Crossfade(); }
// The lock state comes from m_pEdits, although LockTracks and the matching enable and solo states
// go through m_pTracks. A change to how locking is reported has to be made in the edits object.
int SQVRCommandController::GetTracksLockState() const { return m_pEdits->GetTracksLockState(); }
SString SQVRCommandController::DuplicateTrackName(const SString& name)
{
    // Called on the class and not through m_pEdits: the new name is worked out from the given
    // name, without the state of this document's edits object.
    return SQVRCommandEdits::DuplicateTrackName(name);
}

// ----- element settings, slides, fades, particles and mixes -----

bool SQVRCommandController::SetBeginningOnElement(SElementBase* element, bool on)
{
    // The element pointer is handed on as it came, with no null check in between. The same holds
    // for the ending and loop switches that follow.
    return m_pSettings->SetBeginningOnElement(element, on);
}

bool SQVRCommandController::SetEndingOnElement(SElementBase* element, bool on)
{
    return m_pSettings->SetEndingOnElement(element, on);
}

bool SQVRCommandController::SetLoopableOnElement(SElementBase* element, bool on)
{
    // The state to set is passed explicitly, so this is a setter and not a toggle: the caller
    // works out the new value before calling.
    return m_pSettings->SetLoopableOnElement(element, on);
}

// The element comes by reference, so the caller must already hold a real smart element; a null has
// to be dealt with before the call. The index is not checked against a range on its way through.
bool SQVRCommandController::SetVariationOnElement(SSeqElementSmart& element, long index)
{
    return m_pSettings->SetVariationOnElement(element, index);
}

bool SQVRCommandController::ElementExtendLeft(const SElementPtr& element, const STime& offset)
{
    // The second argument is an offset, not a position on the timeline. A caller that knows the
    // wanted edge as a time has to subtract the present edge first.
    return m_pSettings->ElementExtendLeft(element, offset);
}

bool SQVRCommandController::ElementExtendRight(const SElementPtr& element, const STime& offset)
{
    return m_pSettings->ElementExtendRight(element, offset);
}

// Works on the track the caller names, whereas SlideSelectedElements below receives no track and
// so leaves it to m_pSettings to find what is selected.
bool SQVRCommandController::SlideElements(SSeqTrackBase* track, const STime& offset)
{
    return m_pSettings->SlideElements(track, offset);
}

bool SQVRCommandController::SlideSelectedElements(const STime& offset)
{
    return m_pSettings->SlideSelectedElements(offset);
}

// The section is identified by its string, which is passed on exactly as given; no trimming or
// case change happens on the way.
bool SQVRCommandController::SetSectionOnElement(SSeqElementSmart& element, const SString& section)
{
    return m_pSettings->SetSectionOnElement(element, section);
}

// Returns nothing, unlike the setters above, so a caller that must know whether the clip start
// moved has to read the element again afterwards. The clip end and the crossfade setters work the
// same way.
void SQVRCommandController::SetClipStartOnFileBlock(SSeqElementFile* element, const STime& time)
{
    m_pSettings->SetClipStartOnFileBlock(element, time);
}

void SQVRCommandController::SetClipEndOnFileBlock(SSeqElementFile* element, const STime& time)
{
    m_pSettings->SetClipEndOnFileBlock(element, time);
}

// The crossfade is described by two separate calls, one for its point and one for its length. Each
// is forwarded by itself, so nothing here joins the two into a single change.
void SQVRCommandController::SetCrossfadePoint(SSeqElementFile* element, const STime& time)
{
    m_pSettings->SetCrossfadePoint(element, time);
}

void SQVRCommandController::SetCrossfadeLength(SSeqElementFile* element, const STime& length)
{
    m_pSettings->SetCrossfadeLength(element, length);
}

// A fade takes a length and not an end time. The side is chosen by the method, so swapping the
// left and right forwards would still compile, as their signatures are identical.
void SQVRCommandController::SetLeftFade(SElementBase* element, const STime& length)
{
    m_pSettings->SetLeftFade(element, length);
}

void SQVRCommandController::SetRightFade(SElementBase* element, const STime& length)
{
    m_pSettings->SetRightFade(element, length);
}

// The time and the key flags go along with the particle, so m_pSettings sees the modifier state
// the caller captured for this event.
void SQVRCommandController::SlideParticle(const SElementPtr& element, const SParticle& particle, const STime& time,
                                          const SBitFlags& keys)
{
    m_pSettings->SlideParticle(element, particle, time, keys);
}

// Carries no time, in contrast to SlideParticle: a click names the particle and the keys, while a
// slide also says where to.
void SQVRCommandController::ClickParticle(const SElementPtr& element, const SParticle& particle, const SBitFlags& keys)
{
    m_pSettings->ClickParticle(element, particle, keys);
}

// The element is const here, yet the call reports success or failure as a bool. The warn flag is
// passed through untouched, so the caller chooses it for each call.
bool SQVRCommandController::SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn)
{
    return m_pSettings->SetEntireElementMix(element, mixNumber, warn);
}

// A mix is addressed by its shared parameter point and not by the element and a number. The handle
// goes by const reference, so this step takes no share of its own and the caller's must last for
// the call.
void SQVRCommandController::SetMixStartPosition(const std::shared_ptr<SParamBase>& point, const STime& time)
{
    m_pSettings->SetMixStartPosition(point, time);
}

void SQVRCommandController::SetMixLength(const std::shared_ptr<SParamBase>& point, const STime& length)
{
    // This length and the transition duration below are both STime values on the same kind of
    // point. The compiler cannot tell them apart, so the method name is what keeps them from being
    // mixed up.
    m_pSettings->SetMixLength(point, length);
}

void SQVRCommandController::SetMixTransitionDuration(const std::shared_ptr<SParamBase>& point, const STime& duration)
{
    m_pSettings->SetMixTransitionDuration(point, duration);
}

// One call changes one layer of the mix at the point. mixNumber and custom are handed on with no
// range check or adjustment.
bool SQVRCommandController::SetMixLayer(const std::shared_ptr<SParamBase>& point, unsigned long mixNumber,
                                        const SLayerMix& mix, bool custom)
{
    return m_pSettings->SetMixLayer(point, mixNumber, mix, custom);
}

// The whole list goes over in a single call instead of one call per point, so m_pSettings can
// treat it as one batch. The one bool that comes back stands for the batch and does not tell which
// points were removed.
bool SQVRCommandController::RemoveParamBase(const std::vector<std::shared_ptr<SParamBase>>& points)
{
    return m_pSettings->RemoveParamBase(points);
}

// Has the same signature as SelectMix below but reaches a different method of m_pSettings. Calling
// the wrong one compiles without complaint, so choose by the kind of selection that is meant.
void SQVRCommandController::SelectParamBase(const std::shared_ptr<SParamBase>& point, bool selected)
{
    m_pSettings->SelectParamBase(point, selected);
}

void SQVRCommandController::SelectMix(const std::shared_ptr<SParamBase>& point, bool selected)
{
    m_pSettings->SelectMix(point, selected);
}

// The const covers the controller's own members, not the object that m_pSettings points to. Do not
// read it as a promise that the call has no effect elsewhere.
void SQVRCommandController::SetCuratorStartAndLength(const STime& start, const STime& length) const
{
    m_pSettings->SetCuratorStartAndLength(start, length);
}

// Takes a start and an end, while SetCuratorStartAndLength just above takes a start and a length.
// For a range from 2 to 5 seconds the second argument is 5 here and 3 there.
bool SQVRCommandController::AutoAudition(const STime& start, const STime& end, bool onlyWhenStopped) const
{
    return m_pSettings->AutoAudition(start, end, onlyWhenStopped);
}

// ----- smart extend, razors, in and out points, placeholders, Curator -----

bool SQVRCommandController::IsEnabledSmartExtend() { return m_pRazors->IsEnabledSmartExtend(); }
// Like the other actions of this group, it does not consult its IsEnabled partner on the way; menu
// or button code has to ask for the state separately.
bool SQVRCommandController::SmartExtend() { return m_pRazors->SmartExtend(); }
bool SQVRCommandController::IsEnabledSmartRazor() { return m_pRazors->IsEnabledSmartRazor(); }
// The smart razor and the playhead razor take no arguments, so the place to cut is found by
// m_pRazors. RazorElementAtTime is the variant for a caller that already knows both the element
// and the time.
bool SQVRCommandController::SmartRazor() { return m_pRazors->SmartRazor(); }
bool SQVRCommandController::IsEnabledRazorAtPlayhead() { return m_pRazors->IsEnabledRazorAtPlayhead(); }
bool SQVRCommandController::RazorAtPlayhead() { return m_pRazors->RazorAtPlayhead(); }
bool SQVRCommandController::RazorElementAtTime(const SElementPtr& element, const STime& time)
{
    return m_pRazors->RazorElementAtTime(element, time);
}

bool SQVRCommandController::IsEnabledSetInPoint() { return m_pRazors->IsEnabledSetInPoint(); }
bool SQVRCommandController::SetInPoint() { return m_pRazors->SetInPoint(); }
// An enabled query is forwarded for the in point, but this group holds none for the out point.
// Code that drives the out point's button cannot expect a matching IsEnabledSetOutPoint in this
// section.
bool SQVRCommandController::SetOutPoint() { return m_pRazors->SetOutPoint(); }
bool SQVRCommandController::IsEnabledAddPlaceHolder() { return m_pRazors->IsEnabledAddPlaceHolder(); }
bool SQVRCommandController::AddPlaceHolder() { return m_pRazors->AddPlaceHolder(); }
bool SQVRCommandController::IsEnabledShowInCurator() { return m_pRazors->IsEnabledShowInCurator(); }
// Handled by m_pRazors, whereas the Curator's start and length are set through m_pSettings, so a
// change to the Curator's behaviour can touch two concern objects.
bool SQVRCommandController::ShowInCurator() { return m_pRazors->ShowInCurator(); }

// ----- markers -----

void SQVRCommandController::SetMarkerPlaceTest(std::function<bool(const STime&)> test)
{
    // The test is taken by value and passed on as a named variable, so the callable is copied and
    // not moved. Whatever it captures must be copyable and must stay valid for as long as the test
    // is kept.
    m_pMarkers->SetMarkerPlaceTest(test);
}

bool SQVRCommandController::IsEnabledAddMarkerAtPlayhead() const { return m_pMarkers->IsEnabledAddMarkerAtPlayhead(); }
bool SQVRCommandController::AddMarkerAtPlayhead(SElementMarker::eMarkerType type)
{
    return m_pMarkers->AddMarkerAtPlayhead(type);
}

// The caller supplies the time here; the playhead variant above has no time parameter. Both take
// the marker type, so neither relies on a default.
bool SQVRCommandController::AddMarker(const STime& time, SElementMarker::eMarkerType type)
{
    return m_pMarkers->AddMarker(time, type);
}

bool SQVRCommandController::RemoveMarker(const SElementPtr& marker) { return m_pMarkers->RemoveMarker(marker); }
bool SQVRCommandController::IsEnabledRenameMarker() { return m_pMarkers->IsEnabledRenameMarker(); }
// Given a name alone, there is no marker to address, so the call works on the selection. The
// overload below renames the one marker that is passed in.
bool SQVRCommandController::RenameMarker(const SString& name) { return m_pMarkers->RenameMarker(name); }
bool SQVRCommandController::RenameMarker(const SElementPtr& marker, const SString& name)
{
    return m_pMarkers->RenameMarker(marker, name);
}

// Takes an offset, while MoveMarker takes the marker's new time. With a marker at 4 seconds,
// moving it to 6 means an offset of 2 here but a time of 6 there.
bool SQVRCommandController::MoveMarkersBy(const STime& offset) { return m_pMarkers->MoveMarkersBy(offset); }
bool SQVRCommandController::MoveMarker(const SElementPtr& marker, const STime& time)
{
    return m_pMarkers->MoveMarker(marker, time);
}

bool SQVRCommandController::ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type)
{
    return m_pMarkers->ChangeMarkerType(marker, type);
}

// The three selection calls differ in what happens to the other markers: this one selects
// exclusively, the next adds or removes one marker, and the last flips one.
void SQVRCommandController::SelectMarker(const SElementPtr& marker, bool selected)
{
    m_pMarkers->SelectMarker(marker, selected);
}

void SQVRCommandController::AddToSelectionMarker(const SElementPtr& marker, bool selected)
{
    m_pMarkers->AddToSelectionMarker(marker, selected);
}

void SQVRCommandController::ToggleSelectionMarker(const SElementPtr& marker)
{
    m_pMarkers->ToggleSelectionMarker(marker);
}

// ----- hit files -----

bool SQVRCommandController::AddHitFileAtPlayhead() { return m_pHitFiles->AddHitFileAtPlayhead(); }
bool SQVRCommandController::IsEnabledAddHitFileAtPlayhead() { return m_pHitFiles->IsEnabledAddHitFileAtPlayhead(); }
// Names the file by its set and file name and has no volume parameter. The overload below takes a
// complete entry together with a volume, so a caller that wants a certain volume uses that one.
bool SQVRCommandController::InsertHitFile(const SString& setName, const SString& fileName, const STime& time,
                                          SSeqTrack* track)
{
    return m_pHitFiles->InsertHitFile(setName, fileName, time, track);
}

bool SQVRCommandController::InsertHitFile(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume)
{
    return m_pHitFiles->InsertHitFile(entry, time, track, volume);
}

// The element is not named: the change applies to the selected one, which m_pHitFiles has to find.
// ChangeHitFileForElement is the counterpart for a given element and takes an entry instead of two
// names.
bool SQVRCommandController::ChangeSelectedHitFile(const SString& setName, const SString& fileName)
{
    return m_pHitFiles->ChangeSelectedHitFile(setName, fileName);
}

bool SQVRCommandController::CycleHitFileForSelectedElement() { return m_pHitFiles->CycleHitFileForSelectedElement(); }
bool SQVRCommandController::CycleHitFileForElement(const SElementPtr& element)
{
    return m_pHitFiles->CycleHitFileForElement(element);
}

// The element handle is taken by value, unlike in the neighbouring calls. If the caller's own
// handle is reassigned while the file is being changed, the copy used here still refers to the
// same element.
bool SQVRCommandController::ChangeHitFileForElement(SElementPtr element, const SHitFileInfo& entry)
{
    return m_pHitFiles->ChangeHitFileForElement(element, entry);
}

// The volume is forwarded as a plain float without clamping, so any limit has to be applied before
// the call or in m_pHitFiles.
bool SQVRCommandController::SetHitFileVolume(const SElementPtr& element, float volume)
{
    return m_pHitFiles->SetHitFileVolume(element, volume);
}

bool SQVRCommandController::IsEnabledHitFileChangeableForSelectedElement()
{
    return m_pHitFiles->IsEnabledHitFileChangeableForSelectedElement();
}

// ----- volume points, parameter navigation and the mix razor -----

bool SQVRCommandController::ClearVolumeTrack() { return m_pVolume->ClearVolumeTrack(); }
bool SQVRCommandController::IsEnabledClearVolumeTrack() const { return m_pVolume->IsEnabledClearVolumeTrack(); }
// Answers with success or failure only. AddVolumeParam takes the same three arguments but returns
// the parameter itself, which suits a caller that goes on to work with the new point.
bool SQVRCommandController::AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value)
{
    return m_pVolume->AddVolumePoint(volumeTrack, time, value);
}

std::shared_ptr<SParam> SQVRCommandController::AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time,
                                                              float value)
{
    return m_pVolume->AddVolumeParam(volumeTrack, time, value);
}

// Time and value are set together in one call. To change just one of them, the caller passes the
// point's present value for the other.
bool SQVRCommandController::SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value)
{
    return m_pVolume->SetVolumePoint(point, time, value);
}

void SQVRCommandController::SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected)
{
    m_pVolume->SelectVolumePoint(point, selected);
}

bool SQVRCommandController::InsertVolumeAtPlayhead() { return m_pVolume->InsertVolumeAtPlayhead(); }
bool SQVRCommandController::IsEnabledInsertVolumeAtPlayhead() const
{
    return m_pVolume->IsEnabledInsertVolumeAtPlayhead();
}

// This razor cuts mixes and belongs to m_pVolume; the razors that cut elements are reached through
// m_pRazors. The similar names do not share an object.
bool SQVRCommandController::RazorMixAtPlayhead() { return m_pVolume->RazorMixAtPlayhead(); }
bool SQVRCommandController::IsEnabledRazorMixAtPlayhead() { return m_pVolume->IsEnabledRazorMixAtPlayhead(); }
// The caller names the parameter track, but the position is the playhead's, so no time is passed.
bool SQVRCommandController::ToggleParamBaseAtPlayhead(SParamTrackBase* track)
{
    return m_pVolume->ToggleParamBaseAtPlayhead(track);
}

// Stepping between parameters returns nothing; whether a step is possible is learned from the two
// IsEnabled queries below. The ParamBase variants do the same for a track that the caller names.
void SQVRCommandController::MoveToPreviousParam() { m_pVolume->MoveToPreviousParam(); }
void SQVRCommandController::MoveToNextParam() { m_pVolume->MoveToNextParam(); }
bool SQVRCommandController::IsEnabledMoveToPreviousParam() const { return m_pVolume->IsEnabledMoveToPreviousParam(); }
bool SQVRCommandController::IsEnabledMoveToNextParam() const { return m_pVolume->IsEnabledMoveToNextParam(); }
void SQVRCommandController::MoveToPreviousParamBase(SParamTrackBase* track)
{
    m_pVolume->MoveToPreviousParamBase(track);
}

void SQVRCommandController::MoveToNextParamBase(SParamTrackBase* track) { m_pVolume->MoveToNextParamBase(track); }
// Though it asks about a selection, this is answered by m_pVolume and not by m_pSelection. The
// result is a bare pointer that keeps nothing alive, so do not store it across edits.
SSeqElementSmart* SQVRCommandController::GetSelectedSmartElement() const
{
    return m_pVolume->GetSelectedSmartElement();
}

// Sets the state without looking at IsTimingControlAllowed. Allowed and on are two separate
// answers, and a caller may need both to draw the control.
void SQVRCommandController::SetTimingControl(bool on) { m_pVolume->SetTimingControl(on); }
bool SQVRCommandController::IsTimingControlOn() const { return m_pVolume->IsTimingControlOn(); }
bool SQVRCommandController::IsTimingControlAllowed() const { return m_pVolume->IsTimingControlAllowed(); }

// ----- selection and nudges -----

void SQVRCommandController::SelectAll() { m_pSelection->SelectAll(); }
bool SQVRCommandController::IsEnabledDeselectAll() const { return m_pSelection->IsEnabledDeselectAll(); }
void SQVRCommandController::SelectToEnd() { m_pSelection->SelectToEnd(); }
bool SQVRCommandController::IsEnabledSelectToEnd() const { return m_pSelection->IsEnabledSelectToEnd(); }
// Has the same signature as AddToSelectionElement but a separate target method. The pair mirrors
// SelectMarker and AddToSelectionMarker on the marker side.
void SQVRCommandController::SelectElement(const SElementPtr& element, bool selected)
{
    m_pSelection->SelectElement(element, selected);
}

void SQVRCommandController::AddToSelectionElement(const SElementPtr& element, bool selected)
{
    m_pSelection->AddToSelectionElement(element, selected);
}

void SQVRCommandController::ToggleSelectionElement(const SElementPtr& element)
{
    m_pSelection->ToggleSelectionElement(element);
}

// The two calls for a track's elements differ by the word Exclusive alone and take identical
// arguments, so a mix-up between them shows at run time and not when compiling.
void SQVRCommandController::SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track)
{
    m_pSelection->SelectAllElements(track);
}

void SQVRCommandController::SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    m_pSelection->SelectAllElementsExclusive(track);
}

// One query stands for all the nudges, as there is no separate one per direction or step size.
bool SQVRCommandController::IsNudgeEnabled() const { return m_pSelection->IsNudgeEnabled(); }
bool SQVRCommandController::NudgeBackFrame() { return m_pSelection->NudgeBackFrame(); }
bool SQVRCommandController::NudgeForwardFrame() { return m_pSelection->NudgeForwardFrame(); }
bool SQVRCommandController::NudgeBackHalfSecond() { return m_pSelection->NudgeBackHalfSecond(); }
bool SQVRCommandController::NudgeForwardHalfSecond() { return m_pSelection->NudgeForwardHalfSecond(); }
// The general form with a free offset. The four fixed nudges above pass no amount, so their step
// sizes and directions are settled in m_pSelection.
bool SQVRCommandController::NudgeElements(const STime& offset) { return m_pSelection->NudgeElements(offset); }
// Asked of the class and not of m_pSelection, so the frame length does not depend on this
// document's selection object.
STime SQVRCommandController::FrameLength() { return SQVRCommandSelection::FrameLength(); }

// ----- tracks -----

bool SQVRCommandController::AddTrack() { return m_pTracks->AddTrack(); }
bool SQVRCommandController::DeleteTrack() { return m_pTracks->DeleteTrack(); }
bool SQVRCommandController::RenameTrack(const SString& name) { return m_pTracks->RenameTrack(name); }
// Enable, solo and lock take neither a track nor a state, so m_pTracks decides both. The SetTrack
// calls below are for a caller that knows the track and the state it wants.
bool SQVRCommandController::EnableTracks() { return m_pTracks->EnableTracks(); }
bool SQVRCommandController::SoloTracks() { return m_pTracks->SoloTracks(); }
bool SQVRCommandController::LockTracks() { return m_pTracks->LockTracks(); }
bool SQVRCommandController::SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled)
{
    return m_pTracks->SetTrackEnabled(track, enabled);
}

bool SQVRCommandController::SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo)
{
    return m_pTracks->SetTrackSolo(track, solo);
}

// SetLocked further down has the same parameters but is a different method of m_pTracks. Keep the
// two forwards apart, since exchanging them would compile.
bool SQVRCommandController::SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    return m_pTracks->SetTrackLocked(track, locked);
}

// The new place is given relative to another track: the target names the neighbour, and the flag
// says which side of it. No index is involved, so the caller need not adjust for the track leaving
// its old place.
bool SQVRCommandController::MoveTrack(const std::shared_ptr<SSeqTrackBase>& track,
                                      const std::shared_ptr<SSeqTrackBase>& target, bool after)
{
    return m_pTracks->MoveTrack(track, target, after);
}

bool SQVRCommandController::IsEnabledDeleteTrack() const { return m_pTracks->IsEnabledDeleteTrack(); }
bool SQVRCommandController::IsEnabledRenameTrack() const { return m_pTracks->IsEnabledRenameTrack(); }
bool SQVRCommandController::IsEnabledEnableTracks() const { return m_pTracks->IsEnabledEnableTracks(); }
bool SQVRCommandController::IsEnabledSoloTracks() const { return m_pTracks->IsEnabledSoloTracks(); }
bool SQVRCommandController::IsEnabledLockTracks() const { return m_pTracks->IsEnabledLockTracks(); }
bool SQVRCommandController::IsEnabledSizeTrack() const { return m_pTracks->IsEnabledSizeTrack(); }
bool SQVRCommandController::IsEnabledExpandSubTracks() const { return m_pTracks->IsEnabledExpandSubTracks(); }
bool SQVRCommandController::SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    return m_pTracks->SetLocked(track, locked);
}

// Reports a bool, while the exclusive and unselecting variants below return nothing. A caller that
// refreshes on change can rely on a result from this one alone.
bool SQVRCommandController::SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected)
{
    return m_pTracks->SelectTrack(track, selected);
}

void SQVRCommandController::UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track)
{
    m_pTracks->UnselectAllTracksExcept(track);
}

void SQVRCommandController::SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    m_pTracks->SelectTrackExclusive(track);
}

void SQVRCommandController::UnselectAllTracks() { m_pTracks->UnselectAllTracks(); }
// The state is an int and not a bool, so compare it with the values m_pTracks defines instead of
// treating it as a plain yes or no. The size and expand states use long.
int SQVRCommandController::GetTracksEnableState() const { return m_pTracks->GetTracksEnableState(); }
int SQVRCommandController::GetTracksSoloState() const { return m_pTracks->GetTracksSoloState(); }
void SQVRCommandController::ExpandSubTracks() { m_pTracks->ExpandSubTracks(); }
long SQVRCommandController::GetSubTracksExpandState() const { return m_pTracks->GetSubTracksExpandState(); }
void SQVRCommandController::SizeTrack() { m_pTracks->SizeTrack(); }
long SQVRCommandController::GetTrackSizeState() const { return m_pTracks->GetTrackSizeState(); }
// Sets a height the caller has chosen from the enumeration; SizeTrack above takes no argument and
// leaves the choice to m_pTracks.
void SQVRCommandController::SetTrackHeight(eTimelineItemSetHeight type) { m_pTracks->SetTrackHeight(type); }
eTimelineItemSetHeight SQVRCommandController::GetTrackHeight() const { return m_pTracks->GetTrackHeight(); }
bool SQVRCommandController::DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const
{
    return m_pTracks->DoOtherAudioTracksHaveSelElem(track);
}

// ----- export, report and a video's sound -----

bool SQVRCommandController::IsEnabledExport() const { return m_pExport->IsEnabledExport(); }
bool SQVRCommandController::Export(ExportOperation operation, bool flag) { return m_pExport->Export(operation, flag); }
// Takes the same operation and flag as Export but gives no result, so the caller cannot learn from
// the return whether the cut video was written.
void SQVRCommandController::ExportCutVideo(ExportOperation operation, bool flag)
{
    m_pExport->ExportCutVideo(operation, flag);
}

bool SQVRCommandController::OnReport(const SString& title) { return m_pExport->OnReport(title); }
bool SQVRCommandController::ImportVideosAudioIntoCurrentProject(const SFileSpec& video, const SString& title)
{
    return m_pExport->ImportVideosAudioIntoCurrentProject(video, title);
}

// Takes the same video and title as the import above, so a caller can ask for the destination with
// the very arguments it will import with. It is const and returns the file by value.
SFileSpec SQVRCommandController::VideoAudioDestination(const SFileSpec& video, const SString& title) const
{
    return m_pExport->VideoAudioDestination(video, title);
}

// The lower-case first letter is part of the declared name on both the controller and m_pExport,
// so a rename has to change both together with the callers.
bool SQVRCommandController::removeVideoSoundFile() { return m_pExport->removeVideoSoundFile(); }
bool SQVRCommandController::SetReferenceVideo(const SFileSpec& video) { return m_pExport->SetReferenceVideo(video); }
bool SQVRCommandController::RemoveReferenceVideo() { return m_pExport->RemoveReferenceVideo(); }
// The three parts come as pointers and are passed on without being read, so the meaning of a null
// is settled in m_pExport. Whatever they point to must stay valid until the call returns.
bool SQVRCommandController::SetVideoInfo(const SFileSpec* video, const SRangeTime* range, const float* volume)
{
    return m_pExport->SetVideoInfo(video, range, volume);
}
