/*
 * Forwards each helper to the command controller behind m_Commands; Touch and NewAudioTrack name
 * SCommandController explicitly, so the base's own version runs even where the controller
 * overrides it.
 */
#include "app/commands/concerns/SQVRCommandConcern.h"

#include "app/commands/SQVRCommandController.h"

SProjectData* SQVRCommandConcern::Project() const
{
    return m_Commands.m_pProject;
}

SQVRCommandServices* SQVRCommandConcern::Services() const
{
    return m_Commands.m_pServices;
}

void SQVRCommandConcern::Touch() const
{
    m_Commands.SCommandController::Touch();
}

void SQVRCommandConcern::ClearTouched() const
{
    m_Commands.m_bTouched = false;
}

bool SQVRCommandConcern::IsTouched() const
{
    return m_Commands.m_bTouched;
}

SSeqTrack* SQVRCommandConcern::NewAudioTrack(SSeqTrack* position) const
{
    return m_Commands.SCommandController::NewAudioTrack(position);
}
