#pragma once
// The update window: the view of a foreground update run (SUpdatePassRunner) and, while it
// exists, the updater's progress box. It lists the entries, waits for the user's choice,
// follows each entry's install in its rows, asks before it stops a run the user cancelled,
// and shows how the run ended until the user closes it.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/SString.h"
#include "store/update/SUpdatePassRunner.h"
#include "storeui/updates/MUpdateDlgController.h"

class SDialogWindow;
class SStringPak;
class SUpdateMgr;

class MUpdateDlg : public SProgressBoxBase, public SUpdatePassView
{
public:
    /**
        A window with its title and welcome text (the window's own when empty) for a run that
        reads the server's list (`checkServer`) or the queue, installs without asking or asks,
        or, in pending-downloads mode, only offers the choice. The updater, when given, the
        movie layer and the Ogg decoder take this window as their progress box until the window
        goes, which gives them back the boxes they had.
    */
    MUpdateDlg(const SString& title, const SString& text, bool checkServer, bool installWithoutAsking,
               bool pendingDownloads, SUpdateMgr* manager);
    ~MUpdateDlg() override;

    /** The window now open; null when there is none. */
    static MUpdateDlg* GetOpen();

    // ----- the run -----
    void ListRead(const std::vector<SUpdateInfo>& entries, bool read) override;
    SUpdateHost::EChoice AskToInstall(const std::vector<SUpdateInfo>& entries) override;
    void PassLoaded(const std::vector<SUpdateInfo>& entries) override;
    void WillInstall(const SUpdateInfo& entry, long index, long count) override;
    void DidInstall(const SUpdateInfo& entry, long result) override;
    bool IsCancelRequested() override;
    void RunEnded(bool failure, bool cancelled) override;
    /** Unless cancelled, a progress box of its own (no window, with Cancel) is the updater's
        while the steps run; then this window is again. */
    void RunStepsAfterPasses(bool cancelled, const std::function<void()>& steps) override;

    // ----- the progress box -----
    void SetTitle(const SString& title) override;
    void SetTaskMessage(const SString& message) override;
    void SetProgressMessage(const SString& message) override;
    void SetMaximumValue(long maximum) override;
    void SetCurrentValue(long value) override;
    void SetIndeterminate(bool indeterminate) override;
    void StepCurrentValue() override;
    long GetCurrentValue() override;
    void SetBytesToTransfer(double total) override;
    void SetBytesTransferred(double done) override;
    void Begin() override {}
    void Finish() override {}

    /** The bytes line: MB above 1048576 bytes in all, else KB, two decimals. */
    static juce::String BytesLine(double done, double total);

    MUpdateDlgController& GetController() { return m_Controller; }
    SDialogWindow* GetWindow() const { return m_pWindow.get(); }
    bool IsDone() const { return m_bDone; }
    /** Whether a box of the window (a question or a message) is open over it. */
    bool IsAsking() const { return m_bAsking; }

private:
    /** What the user asked for while the window waited. */
    enum class EAction
    {
        kNone,
        kInstall,
        kLater,
        kRemove
    };
    /** The stop button's three roles. */
    enum class EStop
    {
        kLater,
        kCancel,
        kClose
    };

    void ButtonPressed(MUpdateDlgController::EButton button);
    /** Runs the events once; confirms a cancel the user asked for. */
    void PumpMessages(int millis = kPumpMillis);
    /** Waits with the events running until the user chose (or closed the window). */
    void WaitForAction();
    /**
        A quit's way out of the window: while it waits, Later (or Close); while it installs, a
        cancel already confirmed, so the run stops after its entry without asking.
    */
    void EndForQuit();
    void SetStopRole(EStop role);
    juce::String Text(const char* id, const SString& first = SString(), const SString& second = SString()) const;
    /** A message with OK over the window. */
    void Alert(const juce::String& text);

    static constexpr int kPumpMillis = 5;
    static constexpr int kWaitMillis = 20;

    std::unique_ptr<SStringPak> m_pStrings;
    MUpdateDlgController m_Controller;
    std::unique_ptr<SDialogWindow> m_pWindow;
    SUpdateMgr* m_pManager;
    SProgressBoxBase* m_pSavedBox = nullptr;
    /** The movie layer's and the Ogg decoder's boxes before this window took their place. */
    SProgressBoxBase* m_pSavedMovieBox = nullptr;
    SProgressBoxBase* m_pSavedOggBox = nullptr;
    juce::String m_Title;
    bool m_bCheckServer;
    bool m_bInstallWithoutAsking;
    bool m_bPendingDownloads;
    EAction m_eAction = EAction::kNone;
    EStop m_eStop = EStop::kLater;
    bool m_bRemoveAsked = false;
    bool m_bCancelled = false;
    bool m_bCancelConfirmed = false;
    bool m_bAsking = false;
    bool m_bDone = false;
    long m_lMaximum = 100;
    long m_lValue = 0;
    juce::String m_LastTask;
    /** The window's waits and pumps, which a quit ends, while the window exists. */
    std::unique_ptr<SNestedLoop> m_pLoop;
};
