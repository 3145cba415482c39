#pragma once

#include <memory>
#include <mutex>

#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/text/SString.h"

namespace juce
{
class Component;
}

class SDownloadDialog;

/** The steps of an installation the download window reports. */
enum EInstallPhase : int
{
    kPhaseIdle = 0,
    kPhaseStarting = 1,
    kPhaseDownloading = 2,
    kPhaseExtract1 = 3,
    kPhaseExtract2 = 4,
    kPhaseExtract3 = 5,
    kPhaseInstalling = 6,
    kPhaseDone = 7
};

/**
    The progress box of background updates: the update loop reports to it from any thread, the
    values kept under a mutex; on the application's tick the main thread copies them into the
    download window (SDownloadDialog).
*/
class SDownloadMonitor : public SProgressBoxBase
{
public:
    static constexpr const char16_t* kIdleString = u"Idle";
    static constexpr const char16_t* kStartingString = u"Starting";
    static constexpr const char16_t* kDownloadingString = u"Downloading %d%%";
    static constexpr const char16_t* kExtractString = u"Extracting %d%%";
    static constexpr const char16_t* kInstallString = u"Installing %d%%";
    static constexpr const char16_t* kCancelString = u"Canceling updates...";
    static constexpr const char16_t* kPauseString = u"Pausing updates...";
    static constexpr const char16_t* kDoneStatusString = u"Done";
    static constexpr const char16_t* kCancelStatusString = u"Canceled";
    static constexpr const char16_t* kPauseStatusString = u"Paused";

    /** The one monitor, made on first use. */
    static SDownloadMonitor* Get();
    /** Deletes the monitor and its window (at quit, and between tests). */
    static void Destroy();

    SDownloadMonitor();
    ~SDownloadMonitor() override;
    SDownloadMonitor(const SDownloadMonitor&) = delete;
    SDownloadMonitor& operator=(const SDownloadMonitor&) = delete;

    /** The values of a new background run. */
    void InitializeValues();

    // The progress box.
    void SetTitle(const SString&) override {}
    void SetTaskMessage(const SString& message) override;
    void SetProgressMessage(const SString& message) override;
    void SetMaximumValue(long maximum) override;
    void SetCurrentValue(long value) override;
    void StepCurrentValue() override {}
    long GetCurrentValue() override;
    void SetBytesTransferred(double bytes) override;
    void SetCanCancel(bool canCancel) override;
    void Begin() override {}
    void Finish() override {}

    void SetPackName(const SString& name);
    void SetCurrentUpdateValue(int current);
    /** A total of 0 or less is ignored. */
    void SetTotalUpdateValue(int total);
    /** Phase 7 (done) also empties the task and progress messages. */
    void SetPhase(EInstallPhase phase);
    void SetCanResume(bool canResume);

    /** Shows the window and fills it at once; true when it shows. */
    bool Show(juce::Component* owner);
    /** Shows the window only while background updates run or are paused. */
    bool ShowIfRunning(juce::Component* owner);
    /** The application's tick: copies what changed into the window. */
    void OnPeriodicalAction();

    void OnClose() {}
    void OnCancel();
    void OnResume();
    /** Cancel (or pause) from the window, while cancelling is allowed. */
    void UICancel(bool pause);

    /** The progress line of a phase, with the current value limited to 0..100 and the update counts. */
    static SString CalculateProgress(EInstallPhase phase, long current, int currentUpdate, int totalUpdates,
                                     const SString& status);

    SDownloadDialog* GetDialog() { return m_Dialog.get(); }
    bool GetCanResume() const { return m_bCanResume; }

private:
    SString ProgressLine() const;

    juce::Component* m_pOwner = nullptr;
    bool m_bCanResume = false;
    mutable std::mutex m_Mutex;
    bool m_bTextsChanged = false;
    bool m_bStatesChanged = false;
    SString m_WelcomeText;
    SString m_PackName;
    SString m_TaskMessage;
    SString m_ProgressMessage;
    SString m_StatusText;
    long m_MaximumValue = 100;
    long m_CurrentValue = 0;
    int m_CurrentUpdate = 0;
    int m_TotalUpdates = 1;
    EInstallPhase m_Phase = kPhaseIdle;
    std::unique_ptr<SDownloadDialog> m_Dialog;

    static std::unique_ptr<SDownloadMonitor> s_pInstance;
};
