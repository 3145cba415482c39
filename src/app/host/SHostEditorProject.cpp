/*
 * Loads a host editor's project into a preview that holds one cue, and describes that preview's
 * markers back to the host. Open reads the file into a temporary document first and copies it into
 * the preview only when it holds nothing or one cue with a source file. The target is told before
 * the preview is emptied and again once the outcome is settled, with waiting broadcasts delivered
 * in between. The marker and name queries read the preview project as it stands, so they reflect
 * the last Open that copied something.
 */
#include "app/host/SHostEditorProject.h"

#include <algorithm>
#include <cstddef>

#include "app/controllers/SProjectController.h"
#include "app/controllers/SScratchProject.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "project/document/SExternalSourceInfo.h"
#include "project/document/SProjectData.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/markers/SMarkerInfo.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// In seconds; a marker length at or below this counts as none.
constexpr double kHostEditorProjectTimeTolerance = 1e-5;

/** Holds the broadcaster's queue for the life of the object, then puts the flag back as it was. */
class HostEditorProjectHeldQueue
{
public:
    // exchange returns the earlier flag, which makes nested holders work: an inner one finds true
    // and puts true back, and only the outermost restores false.
    HostEditorProjectHeldQueue() : m_bWas(SBroadcast::Get()->m_bPauseBroadcast.exchange(true)) {}
    ~HostEditorProjectHeldQueue() { SBroadcast::Get()->m_bPauseBroadcast = m_bWas; }
    HostEditorProjectHeldQueue(const HostEditorProjectHeldQueue&) = delete;
    HostEditorProjectHeldQueue& operator=(const HostEditorProjectHeldQueue&) = delete;

private:
    bool m_bWas;
};

// The space is part of the suffix and the case must match: "Intro end" passes, "Weekend" and
// "Intro END" do not.
bool HostEditorProjectEndsWithEnd(const SString& name)
{
    const juce::String text = name.GetJuceString();
    return text.length() >= 4 && text.endsWith(" end");
}

// The queue is held while the message is up, so that waiting broadcasts do not run in the middle
// of an open. The run mode can suppress the message, but not the failure the caller reports.
void HostEditorProjectCantOpen(const SFileSpec& file, const SRunModeInfo* runMode)
{
    const HostEditorProjectHeldQueue held;
    if (SRunModeInfo::AllowsMessages(runMode))
        SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk, file.GetFileName());
}
} // namespace

SHostEditorProject::SHostEditorProject(SScratchProject& preview, SHostEditorProjectTarget& target)
    : m_Preview(preview), m_Target(target)
{
}

bool SHostEditorProject::Open(const SFileSpec& file, const SBitFlags& flags, const SRunModeInfo* runMode,
                              SResult* result)
{
    // The target lets go of its element and cue before the reset removes the data behind them, and
    // the flush delivers what the reset queued before the new file is read.
    m_Target.HostProjectOpening();
    m_Preview.GetProject().ResetDataToDefaults();
    SBroadcast::Get()->BroadcastAllWaiting();

    bool answer = false;
    {
        SProjectData temporary(SProjectData::eHostedProject);
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        const int opened = temporary.Open(file, flags, saveType, runMode, result);
        if (opened != 0)
        {
            // -9: the user cancelled the import of an editor's project.
            if (opened != -9)
                HostEditorProjectCantOpen(file, runMode);
            // The preview was already reset, so a file that cannot be read leaves it at its
            // defaults, not with its former project.
            return false;
        }
        SElementList elements;
        temporary.GetAllAudioElementsInProject(elements);
        // A lone placeholder is told apart first: the project's own test counts an element
        // without a file as one the preview cannot play, which would hide it among the complex.
        const bool lonePlaceholder = elements.size() == 1 && elements.front() != nullptr &&
                                     elements.front()->GetSourceFile() == nullptr;
        if (!lonePlaceholder && temporary.IsComplex())
        {
            // `answer` stays false and nothing is copied; the code tells the caller to open the
            // file elsewhere. Without a result record the caller sees only the false.
            if (result != nullptr)
                result->m_lErrorCode = kResultComplexProject;
        }
        else
        {
            const SElementPtr first = temporary.GetFirstElement();
            SSoundFile* source = first != nullptr ? first->GetSourceFile() : nullptr;
            // A project without elements has no cue to look up, so it is copied as it is and
            // counts as opened.
            if (first == nullptr)
            {
                m_Preview.GetProject().Copy(temporary);
                answer = true;
            }
            else if (source == nullptr)
            {
                HostEditorProjectCantOpen(file, runMode);
                if (result != nullptr)
                    result->m_lErrorCode = kResultNoSourceFile;
            }
            else
            {
                SCueInfo cue;
                const bool known = SLibraryMgr::Get()->GetCueFromID(source->GetCueID(), cue);
                // The record is a local of this block, so the target must take what it needs
                // during the call and not keep the pointer.
                m_Target.HostProjectCue(known ? &cue : nullptr);
                m_Preview.GetProject().Copy(temporary);
                // `source` belongs to the temporary project's element, so it is used before
                // Destroy runs below.
                SSoundFileMgr::Get()->SetSoundFileUsage(*source, SSoundFileFlags(SSoundFileFlags::eCuratorFile));
                answer = true;
            }
        }
        temporary.Destroy();
    }
    // Reached for refused projects too: once the file could be read, the document message, the
    // target's notice and the clean-up follow whatever `answer` is. The temporary project is gone
    // by now, so listeners see only the preview.
    SBroadcast::Get()->Broadcast(kMsgDocumentOpened, m_Preview.GetController(), nullptr, nullptr);
    SBroadcast::Get()->BroadcastAllWaiting();
    m_Target.HostProjectOpened();
    SSoundFileMgr::Get()->CloseTempProjFiles();
    return answer;
}

// Replaces the contents of `out`, which stays empty without a master marker track. Markers are
// listed in order of start time, and a music-in marker gets its length from a later music-out
// marker of the same subtype.
void SHostEditorProject::GetMarkerInfo(std::vector<SMarkerInfo>& out) const
{
    out.clear();
    const SSeqTrackEdit* track = m_Preview.GetProject().GetMasterMarkerTrack();
    if (track == nullptr)
        return;
    std::vector<const SElementMarker*> markers;
    for (const SElementPtr& element : track->GetElementList())
        if (const auto* marker = dynamic_cast<const SElementMarker*>(element.get()))
            markers.push_back(marker);
    // The search for an end marker only looks forward, so it relies on this order. The sort is
    // stable: markers with the same start keep their order on the track.
    std::stable_sort(markers.begin(), markers.end(), [](const SElementMarker* a, const SElementMarker* b) {
        return a->GetStart().GetSeconds() < b->GetStart().GetSeconds();
    });
    for (std::size_t i = 0; i < markers.size(); ++i)
    {
        const SElementMarker& m = *markers[i];
        const SString name = m.GetName(false);
        // Such a marker only carries the end of a placeholder, so it is never listed itself. A
        // music-out marker with another name is.
        if (m.GetMarkerType() == SElementMarker::eMarkerMusicOut && HostEditorProjectEndsWithEnd(name))
            continue;
        STime duration(0.0);
        if (m.GetMarkerType() == SElementMarker::eMarkerMusicIn)
        {
            const juce::String closing = name.GetJuceString() + " end";
            const SElementMarker* firstLater = nullptr;
            const SElementMarker* match = nullptr;
            // An end marker with the matching name wins over a nearer one. For "Intro" at 4 s,
            // with "Verse end" at 10 s and "intro end" at 12 s in the same subtype, the length is
            // 12 - 4 = 8 s; without the second, the first music-out marker is taken and gives 6 s.
            for (std::size_t j = i + 1; j < markers.size() && match == nullptr; ++j)
            {
                const SElementMarker& later = *markers[j];
                if (later.GetMarkerType() != SElementMarker::eMarkerMusicOut ||
                    later.GetMarkerSubType() != m.GetMarkerSubType())
                    continue;
                if (firstLater == nullptr)
                    firstLater = &later;
                if (later.GetName(false).GetJuceString().equalsIgnoreCase(closing))
                    match = &later;
            }
            if (const SElementMarker* end = match != nullptr ? match : firstLater)
                duration = end->GetStart() - m.GetStart();
        }
        SMarkerInfo info;
        info.SetName(name);
        info.SetStart(m.GetStart());
        info.SetType(m.GetMarkerType());
        info.SetSubType(m.GetMarkerSubType());
        // Markers without an end, or with one at the same time, keep the duration SMarkerInfo
        // starts with.
        if (duration.GetSeconds() > kHostEditorProjectTimeTolerance)
            info.SetDuration(duration);
        out.push_back(info);
    }
}

SString SHostEditorProject::GetExternalProjectName() const
{
    const SExternalSourceInfo* info = m_Preview.GetProject().FindExternalSourceInfo();
    return info != nullptr ? info->GetProjectName() : SString();
}
