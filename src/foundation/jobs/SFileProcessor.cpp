/*
 * Relays a job's byte counts to its optional progress box and the box's cancel back.
 */
#include "foundation/jobs/SFileProcessor.h"

#include "foundation/jobs/SProgressBoxBase.h"

void SFileProcessor::SetShowProgress(SProgressBoxBase* progress)
{
    if (!m_started)
        m_progress = progress;
}

void SFileProcessor::StartProgress(double total)
{
    if (m_progress != nullptr)
    {
        m_progress->Begin();
        m_progress->SetMaximumValue(100);
        m_progress->SetBytesToTransfer(total);
        if (!m_message.IsEmpty())
            m_progress->SetTaskMessage(m_message);
    }
    // Set even without a box, so none can join midway, missing its Begin.
    m_started = true;
}

bool SFileProcessor::UpdateProgress(double done)
{
    if (m_progress == nullptr)
        return true;
    m_progress->SetBytesTransferred(done);
    // Read after the report, during which the user may press Cancel.
    return !m_progress->IsCancelled();
}

void SFileProcessor::StopProgress()
{
    if (m_progress != nullptr)
        m_progress->Finish();
}
