// The bin's preview player: the selected file placed alone in the table's scratch project and
// played through the control bar like any other player panel.

#include "mainwindow/bin/SBinTableComponent.h"

#include <cmath>

#include "app/commands/SCommandController.h"
#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/bin/SBinBlocksComponent.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"

// ----- the preview player -----

void SBinTableComponent::StopPreview()
{
    if (SCommandController* commands = m_Scratch.GetCommands())
        commands->StopPlaying();
}

// Rebuilds the scratch project around the selection: the old tracks go first, then a single
// selected file is placed, either as a track made from its blocks or as the sound file itself.
// With no file or several selected, the project is left without audio tracks.
void SBinTableComponent::PreparePreviewTrack()
{
    SCommandController* commands = m_Scratch.GetCommands();
    if (commands == nullptr)
        return;
    commands->StopPlaying();
    commands->GotoStart();
    commands->DeleteAllAudioTracks();
    SSoundFile* file = GetNumSelected() == 1 ? GetSelectedFile() : nullptr;
    if (file != nullptr)
    {
        if (file->HasBlocking())
        {
            SElementList elements;
            file->GetBlockTrack().GetElements(elements, static_cast<SElementBase::eElementType>(15),
                                              SElementBase::eElementSearchCriteria{});
            // The unique_ptr owns the track during InsertTrack and frees it when the statement
            // ends, so the pointer passed is good only for that call.
            if (SApplicationController* application = SApplicationController::Get())
                if (std::unique_ptr<SSeqTrack> track = application->CreateTrackForSameCueElements(elements))
                    commands->InsertTrack(track.get(), nullptr, true, STime(0.0), false, false, nullptr, false);
        }
        else
        {
            SSeqTrack* track = nullptr;
            commands->InsertSoundFile(*file, true, &track, STime(-1.0), STime(-1.0), false, nullptr);
        }
    }
    // Sent also when nothing was placed, because the old tracks were deleted all the same.
    SBroadcast::Get()->BroadcastAllWaiting();
}

void SBinTableComponent::StartPlaying()
{
    SCommandController* commands = m_Scratch.GetCommands();
    SSoundFile* file = GetNumSelected() == 1 ? GetSelectedFile() : nullptr;
    if (commands == nullptr || file == nullptr)
        return;
    if (file->HasBlocking())
    {
        int first = -1;
        int last = -1;
        m_Blocks.GetBlockSelection(first, last);
        // A first of -1 is raised to 0, so without a selection the first block is used: -1 gives
        // element 0, 3 gives element 3. If there is no such element, the playhead goes to 0.0.
        const SElementPtr block = file->GetBlockTrack().GetElement(static_cast<unsigned long>(std::max(first, 0)));
        commands->PlayheadLocateAbsolute(block ? block->GetStart() : STime(0.0), true, true);
    }
    else
        commands->GotoStart();
    commands->StartPlaying(false);
}

// The flag has no effect here; StartPlaying picks the start from the block selection.
void SBinTableComponent::OnPlay(bool)
{
    StartPlaying();
}

void SBinTableComponent::OnPlayPressed(bool)
{
    SCommandController* commands = m_Scratch.GetCommands();
    if (commands != nullptr && commands->IsPlaying())
        commands->StopPlaying();
    else
        StartPlaying();
}

void SBinTableComponent::OnStop()
{
    StopPreview();
}

// Steps to the file above: with ten files, row 4 selected gives 3, row 0 stays at 0, and no
// selection gives 9, the last. Several selected rows count from the first of them.
void SBinTableComponent::OnRewindPressed()
{
    if (m_Files.empty())
        return;
    const int row = GetNumSelected() == 0 ? GetNumSoundFiles() - 1 : std::max(0, m_Table.getSelectedRow(0) - 1);
    SelectOnly(row);
}

// The mirror of rewind: of ten files, row 4 gives 5, row 9 stays, and no selection gives row 0.
void SBinTableComponent::OnFastForwardPressed()
{
    if (m_Files.empty())
        return;
    const int row = GetNumSelected() == 0 ? 0 : std::min(GetNumSoundFiles() - 1, m_Table.getSelectedRow(0) + 1);
    SelectOnly(row);
}

void SBinTableComponent::OnVolumeChanged(float value)
{
    if (value > 1.0f - kUnitySnap && value < 1.0f + kUnitySnap)
        value = 1.0f;
    // The control's value is squared into the project's volume, and GetPlaybackVolume takes the
    // root again: 0.5 is stored as 0.25 and read back as 0.5. Change both together.
    m_Scratch.GetProject().SetSoundTrackVolume(value * value, true);
}

void SBinTableComponent::GetPlaybackState(bool& playing, bool& enabled, STime& position)
{
    SCommandController* commands = m_Scratch.GetCommands();
    playing = commands != nullptr && commands->IsPlaying();
    enabled = GetNumSelected() == 1;
    SSoundController* sound = m_Scratch.GetController()->GetSoundController();
    position = sound != nullptr ? sound->GetTime() : STime(0.0);
}

float SBinTableComponent::GetPlaybackVolume()
{
    // The max keeps a negative volume from making the root NaN.
    return std::sqrt(std::max(0.0f, m_Scratch.GetProject().GetSoundTrackVolume()));
}

SJuceSoundEngine* SBinTableComponent::GetSoundEngine()
{
    SSoundController* sound = m_Scratch.GetController()->GetSoundController();
    return sound != nullptr ? sound->GetSoundEngine() : nullptr;
}

void SBinTableComponent::OnPeriodicalAction()
{
    if (SJuceSoundEngine* engine = GetSoundEngine())
        engine->OnPeriodicalAction();
}
