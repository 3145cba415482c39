/*
 * Keeps the state of a background update run and turns it into what the download window shows. The
 * setters store a value under m_Mutex and raise m_bTextsChanged or m_bStatesChanged; they do not
 * touch the window. OnPeriodicalAction later takes the changed values out under the same mutex and
 * hands them to the dialog. In the other direction, the window's buttons arrive at OnCancel and
 * OnResume, which change the state here first and then call SBackgroundUpdater. InitializeValues
 * puts a new run's values in place, so it belongs before that run's first report.
 */
#include "storeui/updates/SDownloadMonitor.h"

#include <algorithm>

#include "storeui/updates/SBackgroundUpdater.h"
#include "storeui/updates/SDownloadDialog.h"

std::unique_ptr<SDownloadMonitor> SDownloadMonitor::s_pInstance;

SDownloadMonitor* SDownloadMonitor::Get()
{
    // After Destroy the pointer is empty again, so the next call builds a new monitor with default
    // values.
    if (!s_pInstance)
        s_pInstance = std::make_unique<SDownloadMonitor>();
    return s_pInstance.get();
}

void SDownloadMonitor::Destroy()
{
    // Pointers obtained earlier from Get() dangle after this; fetch the monitor again instead of
    // keeping it.
    s_pInstance.reset();
}

// The dialog keeps a reference to this monitor. m_Dialog is declared last in the class, so the
// mutex and the texts exist before it and outlive it.
SDownloadMonitor::SDownloadMonitor() : SProgressBoxBase(nullptr, true), m_Dialog(std::make_unique<SDownloadDialog>(*this)) {}

// Defined here because the header only forward-declares SDownloadDialog, and the unique_ptr needs
// the complete type to delete it.
SDownloadMonitor::~SDownloadMonitor() = default;

void SDownloadMonitor::InitializeValues()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaximumValue = 100;
    m_CurrentValue = 100;
    m_CurrentUpdate = 0;
    m_TotalUpdates = 1;
    m_Phase = kPhaseStarting;
    m_TaskMessage = SString();
    m_ProgressMessage = SString();
    // UICancel may have left "Canceled" or "Paused" here; without this reset the next run would
    // end with that text.
    m_StatusText = SString(kDoneStatusString);
    m_bCancelled = false;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetTaskMessage(const SString& message)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TaskMessage = message;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetProgressMessage(const SString& message)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ProgressMessage = message;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetPackName(const SString& name)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PackName = name;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetMaximumValue(long maximum)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaximumValue = maximum;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetCurrentValue(long value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CurrentValue = value;
    m_bTextsChanged = true;
}

long SDownloadMonitor::GetCurrentValue()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_CurrentValue;
}

void SDownloadMonitor::SetCurrentUpdateValue(int current)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CurrentUpdate = current;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetTotalUpdateValue(int total)
{
    // The old total stays in force, and no redraw is requested.
    if (total <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TotalUpdates = total;
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetPhase(EInstallPhase phase)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Phase = phase;
    // From now on the progress line is m_StatusText, so a cancelled run ends with "Canceled" and
    // no leftover message beside it.
    if (phase == kPhaseDone)
    {
        m_TaskMessage = SString();
        m_ProgressMessage = SString();
    }
    m_bTextsChanged = true;
}

void SDownloadMonitor::SetBytesTransferred(double bytes)
{
    const double total = m_dBytesToTransfer;
    // Stored as a whole percentage, cut down: 50 of 200 bytes gives 25. An unknown total gives 0
    // instead of a division by zero. SetCurrentValue takes the mutex, which is not recursive, so
    // it must not be held here.
    SetCurrentValue(total > 0.0 ? static_cast<long>(bytes / total * 100.0) : 0);
}

void SDownloadMonitor::SetCanCancel(bool canCancel)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bCanCancel = canCancel;
    m_bStatesChanged = true;
}

void SDownloadMonitor::SetCanResume(bool canResume)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bCanResume = canResume;
    m_bStatesChanged = true;
}

bool SDownloadMonitor::Show(juce::Component* owner)
{
    m_pOwner = owner;
    if (!m_Dialog->Show(owner))
        return false;
    {
        // Both flags are raised because a window just made has none of the values yet, even if
        // nothing changed since the last tick. The block ends before OnPeriodicalAction, which
        // locks the same mutex.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bTextsChanged = true;
        m_bStatesChanged = true;
    }
    OnPeriodicalAction();
    return true;
}

bool SDownloadMonitor::ShowIfRunning(juce::Component* owner)
{
    SBackgroundUpdater* updater = SBackgroundUpdater::Get();
    if (!updater->IsRunning() && !updater->IsPaused())
        return false;
    return Show(owner);
}

SString SDownloadMonitor::CalculateProgress(EInstallPhase phase, long current, int currentUpdate, int totalUpdates,
                                            const SString& status)
{
    const long value = std::clamp(current, 0L, 100L);
    SString line;
    switch (phase)
    {
    case kPhaseIdle:
        return SString(kIdleString);
    case kPhaseStarting:
        return SString(kStartingString);
    case kPhaseDownloading:
        line.Format(SString(kDownloadingString), value, 0L, 0L, 0L, 0L);
        return line;
    // The three extraction phases share one scale: 0 to 20, 20 to 60 and 60 to 100. A value of 50
    // shows as 10, 40 and 80 percent respectively.
    case kPhaseExtract1:
        line.Format(SString(kExtractString), value / 5, 0L, 0L, 0L, 0L);
        return line;
    case kPhaseExtract2:
        line.Format(SString(kExtractString), value * 40 / 100 + 20, 0L, 0L, 0L, 0L);
        return line;
    case kPhaseExtract3:
        line.Format(SString(kExtractString), value * 40 / 100 + 60, 0L, 0L, 0L, 0L);
        return line;
    case kPhaseInstalling:
    {
        const long total = totalUpdates <= 0 ? 1 : totalUpdates;
        const long update = std::clamp(static_cast<long>(currentUpdate), 0L, total);
        // The first two updates count as 0 percent and the rest are spread up to 100: with 12
        // updates, number 7 gives (700 - 200) / 10 = 50. The test on total also keeps the divisor
        // above zero.
        const long percent = (total < 3 || update < 3) ? 0 : (update * 100 - 200) / (total - 2);
        line.Format(SString(kInstallString), percent, 0L, 0L, 0L, 0L);
        return line;
    }
    case kPhaseDone:
        return status;
    }
    return SString();
}

SString SDownloadMonitor::ProgressLine() const
{
    // Reads the fields without locking: the caller must already hold m_Mutex, as
    // OnPeriodicalAction does.
    return CalculateProgress(m_Phase, m_CurrentValue, m_CurrentUpdate, m_TotalUpdates, m_StatusText);
}

void SDownloadMonitor::OnPeriodicalAction()
{
    bool textsChanged = false;
    bool statesChanged = false;
    SString welcome, pack, progress, line;
    bool canCancel = false, canResume = false;
    {
        // Copying and clearing the flags happen under one lock, so a report arriving afterwards
        // raises its flag again and is shown on the next tick. The dialog is called after the lock
        // is released, so reporting threads don't wait for the window.
        std::lock_guard<std::mutex> lock(m_Mutex);
        textsChanged = m_bTextsChanged;
        statesChanged = m_bStatesChanged;
        if (textsChanged)
        {
            welcome = m_WelcomeText;
            pack = m_PackName;
            progress = m_ProgressMessage;
            line = ProgressLine();
            m_bTextsChanged = false;
        }
        canCancel = m_bCanCancel;
        canResume = m_bCanResume;
        m_bStatesChanged = false;
    }
    if (textsChanged)
    {
        m_Dialog->SetWelcomeText(welcome);
        m_Dialog->SetPackName(pack);
        m_Dialog->SetTaskMessage(progress);
        m_Dialog->SetProgressMessage(line);
    }
    if (statesChanged)
    {
        m_Dialog->SetCanCancel(canCancel);
        m_Dialog->SetCanResume(canResume);
    }
}

void SDownloadMonitor::OnCancel()
{
    UICancel(false);
    SBackgroundUpdater::Get()->CancelUpdatesAsync();
}

void SDownloadMonitor::OnResume()
{
    {
        // The lock is dropped before ResumeUpdates, so a report made during that call can take the
        // mutex.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bCanResume = false;
        m_bStatesChanged = true;
    }
    SBackgroundUpdater::Get()->ResumeUpdates();
}

void SDownloadMonitor::UICancel(bool pause)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A second press finds the flag already lowered and changes nothing.
    if (!m_bCanCancel)
        return;
    m_ProgressMessage = SString(pause ? kPauseString : kCancelString);
    // Shown only once the phase becomes done; until then the line follows the running phase.
    m_StatusText = SString(pause ? kPauseStatusString : kCancelStatusString);
    m_bCanCancel = false;
    m_bCanResume = true;
    m_bCancelled = true;
    m_bTextsChanged = true;
    m_bStatesChanged = true;
}
