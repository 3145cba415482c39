/*
 * Runs the update window from the list of entries through the user's choice and the installs to
 * the closing result, while also serving as progress box for the manager, the movie layer and the
 * Ogg decoder. The run calls in at each stage, and these calls update the controller's rows and
 * texts. Button presses merely leave flags behind; PumpMessages turns the ones that need a
 * question into confirmed choices, and WaitForAction and IsCancelRequested read the outcome.
 * Progress calls pump messages too, which keeps the window alive during long steps. The
 * constructor takes over the progress boxes and the destructor gives them back.
 */
#include "storeui/updates/MUpdateDlg.h"

#include <cmath>
#include <cstdio>

#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "media/movie/SQuickTime.h"
#include "media/ogg/SOggCodec.h"
#include "store/update/SUpdateInfo.h"
#include "store/update/SUpdateMgr.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
// Returns a reference to the one static pointer, so the constructor and destructor can assign
// through it. A second window replaces the first as the open one.
MUpdateDlg*& OpenUpdateWindow()
{
    static MUpdateDlg* open = nullptr;
    return open;
}

SString UpdateCountText(long value)
{
    return SString(juce::String(value));
}
} // namespace

MUpdateDlg::MUpdateDlg(const SString& title, const SString& text, bool checkServer, bool installWithoutAsking,
                       bool pendingDownloads, SUpdateMgr* manager)
    : m_pStrings(SText::Get()->GetStringPak(__FILE__)), m_Controller(*m_pStrings), m_pManager(manager),
      m_bCheckServer(checkServer), m_bInstallWithoutAsking(installWithoutAsking), m_bPendingDownloads(pendingDownloads)
{
    OpenUpdateWindow() = this;
    m_Title = title.IsEmpty() ? Text("TITLE_TEXT") : title.GetJuceString();
    m_Controller.SetMainText(text.IsEmpty() ? Text("TEXT_BODY") : text.GetJuceString());
    m_Controller.SetButtonHandler([this](MUpdateDlgController::EButton button) { ButtonPressed(button); });
    if (m_pManager != nullptr)
    {
        // The former box is remembered so that the destructor can put it back; the movie layer and
        // the Ogg decoder are treated alike below.
        m_pSavedBox = m_pManager->GetProgressBox();
        m_pManager->SetProgressBox(this);
    }
    // The movie layer's and the Ogg decoder's long steps of an install report here too.
    m_pSavedMovieBox = SQuickTime::GetProgressBox();
    SQuickTime::RegisterProgressBox(this);
    m_pSavedOggBox = SOggCodec::s_pProgBox;
    SOggCodec::s_pProgBox = this;
    // Opening: nothing can be pressed until the entries are read.
    m_Controller.GetUpdateNowButton().setEnabled(false);
    m_Controller.GetStopButton().setEnabled(false);
    m_Controller.GetRemoveButton().setVisible(false);
    m_Controller.SetBarShown(false);
    m_Controller.SetBytesShown(false);
    if (SModalBox::CanShow())
    {
        m_pWindow = std::make_unique<SDialogWindow>(m_Title, m_Controller, SModalBox::FrontWindow());
        // The close button is the stop button: later, cancel or close, whatever it reads now.
        m_pWindow->SetCloseHandler([this] { ButtonPressed(MUpdateDlgController::EButton::kStop); });
        m_pWindow->setIcon(SModalBox::ProgramIcon());
        // Returns at once: the window is modal, but the caller goes on and PumpMessages delivers
        // its events. The last argument is false because m_pWindow owns the window, which must not
        // delete itself when dismissed.
        m_pWindow->enterModalState(true, nullptr, false);
    }
    // Must exist before the first PumpMessages, which reads it without a null check.
    m_pLoop = std::make_unique<SNestedLoop>([this] { EndForQuit(); });
}

MUpdateDlg::~MUpdateDlg()
{
    // Goes first, as its callback uses this object, which is being taken apart.
    m_pLoop.reset();
    // Each box is restored only where this window is still the registered one; if another has
    // taken its place since, putting the old box back would throw that one out.
    if (m_pManager != nullptr && m_pManager->GetProgressBox() == this)
        m_pManager->SetProgressBox(m_pSavedBox);
    if (SQuickTime::GetProgressBox() == this)
        SQuickTime::RegisterProgressBox(m_pSavedMovieBox);
    if (SOggCodec::s_pProgBox == this)
        SOggCodec::s_pProgBox = m_pSavedOggBox;
    if (m_pWindow != nullptr)
    {
        m_pWindow->exitModalState(0);
        m_pWindow.reset();
    }
    if (OpenUpdateWindow() == this)
        OpenUpdateWindow() = nullptr;
}

MUpdateDlg* MUpdateDlg::GetOpen()
{
    return OpenUpdateWindow();
}

juce::String MUpdateDlg::Text(const char* id, const SString& first, const SString& second) const
{
    return m_pStrings->GetJuceString(id, first, second);
}

void MUpdateDlg::Alert(const juce::String& text)
{
    // While the message is open, ButtonPressed drops presses and PumpMessages opens no further
    // question on top of it.
    m_bAsking = true;
    SMessageDialog::Get()->ShowMessage(text, "OK", juce::String());
    m_bAsking = false;
}

// ----- the run -----

void MUpdateDlg::ListRead(const std::vector<SUpdateInfo>& entries, bool read)
{
    // Clears any earlier choice before new entries are shown. AskToInstall does not clear it
    // again, so a press made between the two calls is kept.
    m_eAction = EAction::kNone;
    if (!read || entries.empty())
    {
        // A queue that is not there holds nothing to install; only the server's list can fail to
        // come, and without an address to fetch it from no connection would bring it. The list's
        // address is a setting of its own: a store may be set up without one. The header no
        // longer speaks of updates that are listed.
        const bool failed = !read && m_bCheckServer;
        const bool noSource = failed && m_pManager != nullptr && m_pManager->GetUpdateListAddress().IsEmpty();
        const bool noStore = noSource && SLocation::Get()->GetURL(eUrlWebHost).IsEmpty();
        // Each cause includes the one after it: noStore implies noSource, which implies failed.
        // The narrowest must therefore be tested first. A queue that could not be read, with
        // m_bCheckServer false, fails none of them and reads as no updates available.
        const juce::String text = Text(noStore    ? "MSGBOX_NO_UPDATE_SOURCE"
                                       : noSource ? "MSGBOX_NO_UPDATE_LIST"
                                       : failed   ? "MSGBOX_CHECK_FOR_UPDATES_FAILED"
                                                  : "MSGBOX_NO_UPDATES_AVAILABLE");
        m_Controller.SetMainText(Text(noSource ? "TEXT_BODY_NO_SOURCE" : failed ? "TEXT_BODY_CHECK_FAILED" : "TEXT_BODY_NONE"));
        m_Controller.ClearRows();
        m_Controller.SetTaskText(text);
        m_Controller.SetProgressText({});
        m_Controller.SetBarShown(false);
        SetStopRole(EStop::kClose);
        m_Controller.GetStopButton().setEnabled(true);
        Alert(text);
        // Set after the alert has been answered; from here on ButtonPressed ignores every press.
        m_bDone = true;
        return;
    }
    m_Controller.SetRows(entries);
    const long count = static_cast<long>(entries.size());
    m_Controller.SetTaskText(m_bInstallWithoutAsking
                                 ? Text("TEXT_PROGRESS_MSG", UpdateCountText(count), UpdateCountText(count))
                                 : Text("TEXT_FOUND_NUM_UPDATES", UpdateCountText(count)));
    m_Controller.SetProgressText({});
    m_Controller.GetUpdateNowButton().setEnabled(true);
    // Only pending entries of the queue can be removed; the server's list is not ours to remove.
    m_Controller.GetRemoveButton().setVisible(!m_bInstallWithoutAsking && !m_bCheckServer);
    SetStopRole(EStop::kLater);
    m_Controller.GetStopButton().setEnabled(true);
    // Selects the first entry that is ready. If there is none, row 0 will do, since an empty list
    // has already returned above.
    const int ready = m_Controller.FirstRowWithStatus(SUpdateInfo::eStatusReady);
    m_Controller.SelectRow(ready >= 0 ? ready : 0);
    PumpMessages();
}

SUpdateHost::EChoice MUpdateDlg::AskToInstall(const std::vector<SUpdateInfo>&)
{
    // A button pressed since the entries were shown counts.
    WaitForAction();
    switch (m_eAction)
    {
    case EAction::kInstall:
        // For pending downloads the install choice is the end of this window's part, so it sets
        // m_bDone and offers no Cancel. Otherwise the window stays for the installs, and the
        // cancel flags are cleared so that no old wish stops the new run.
        if (!m_bPendingDownloads)
        {
            // Installing: the stop button becomes Cancel, the bar shows.
            m_bCancelled = false;
            m_bCancelConfirmed = false;
            m_Controller.GetUpdateNowButton().setEnabled(false);
            m_Controller.GetRemoveButton().setVisible(false);
            SetStopRole(EStop::kCancel);
            m_Controller.SetBarShown(true);
            PumpMessages();
        }
        else
            m_bDone = true;
        return SUpdateHost::eChoiceInstallNow;
    case EAction::kRemove:
        m_Controller.ClearRows();
        m_bDone = true;
        return SUpdateHost::eChoiceRemove;
    // Later, and with it the close button or a quit, which both lead to the same action.
    default:
        m_bDone = true;
        return SUpdateHost::eChoiceLater;
    }
}

void MUpdateDlg::PassLoaded(const std::vector<SUpdateInfo>& entries)
{
    // A later pass brings the entries a package added; the rows already shown keep their place.
    m_Controller.AddRows(entries);
}

void MUpdateDlg::WillInstall(const SUpdateInfo& entry, long index, long count)
{
    int row = m_Controller.FindRow(entry);
    // An entry that was not listed gets its row now, and is looked up again to learn where it
    // landed.
    if (row < 0)
    {
        m_Controller.AddRows({entry});
        row = m_Controller.FindRow(entry);
    }
    m_Controller.SetRowStatus(row, SUpdateInfo::eStatusInstalling);
    m_Controller.SelectRow(row);
    // Kept as well as shown, because SetTaskMessage may overwrite the line during the install;
    // RunEnded brings it back.
    m_LastTask = Text("TEXT_PROGRESS_MSG", UpdateCountText(index), UpdateCountText(count));
    m_Controller.SetTaskText(m_LastTask);
    m_Controller.SetProgressText({});
    PumpMessages();
}

void MUpdateDlg::DidInstall(const SUpdateInfo& entry, long)
{
    m_Controller.SetRowStatus(m_Controller.FindRow(entry), entry.GetUpdateStatus());
    // Value and bar go back to zero together, so the next entry does not start from this one's
    // progress.
    m_lValue = 0;
    m_Controller.SetProgress(0.0);
    m_Controller.SetBytesShown(false);
    PumpMessages();
}

bool MUpdateDlg::IsCancelRequested()
{
    // The confirmation question is opened from this pump, so a press of Cancel can be asked about
    // and answered within this same call. A wish alone does not stop the run; both flags are
    // needed.
    PumpMessages();
    return m_bCancelled && m_bCancelConfirmed;
}

void MUpdateDlg::RunStepsAfterPasses(bool cancelled, const std::function<void()>& steps)
{
    if (cancelled || m_pManager == nullptr)
    {
        steps();
        return;
    }
    // Takes the manager's progress in place of this window while the steps run. It lives on the
    // stack, so the manager must be pointed back at this window before the function returns.
    SProgressBox box(nullptr, true);
    m_pManager->SetProgressBox(&box);
    steps();
    m_pManager->SetProgressBox(this);
}

void MUpdateDlg::RunEnded(bool failure, bool cancelled)
{
    m_Controller.GetTable().updateContent();
    m_Controller.SetTaskText(m_LastTask);
    m_Controller.SetProgressText({});
    m_Controller.SetBarShown(false);
    m_Controller.SetBytesShown(false);
    m_Controller.GetStopButton().setEnabled(false);
    // A cancelled run gets neither the error nor the success text: the user knows why it ended,
    // and the last task line stays.
    if (!cancelled)
    {
        if (failure)
        {
            const juce::String error = m_pManager != nullptr ? m_pManager->GetErrorString().GetJuceString() : juce::String();
            Alert(error.isNotEmpty() ? error : Text("MSGBOX_DOWNLOADING_COMPLETE_FAIL"));
        }
        else
            m_Controller.SetTaskText(Text("MSGBOX_DOWNLOADING_COMPLETE_SUCCESS"));
    }
    // Installed without asking and nothing failed: the window closes by itself; otherwise it
    // shows the results until the user closes it.
    if (m_bInstallWithoutAsking && !failure && !cancelled)
    {
        m_bDone = true;
        return;
    }
    // The action still holds the choice that started the install, and WaitForAction would return
    // at once with it.
    m_eAction = EAction::kNone;
    // The role has to leave kCancel before the wait: in that role a press or a quit sets the
    // cancel flags and not m_eAction, so the wait below would not end. As Close, a press sets
    // kLater, which here just means done.
    SetStopRole(EStop::kClose);
    m_Controller.GetStopButton().setEnabled(true);
    WaitForAction();
    m_bDone = true;
}

// ----- the user -----

void MUpdateDlg::SetStopRole(EStop role)
{
    // Role and caption change together, so a press does what the button reads.
    m_eStop = role;
    m_Controller.GetStopButton().setButtonText(role == EStop::kLater ? "Later" : role == EStop::kCancel ? "Cancel" : "Close");
}

void MUpdateDlg::ButtonPressed(MUpdateDlgController::EButton button)
{
    // Nothing is acted on here, so a press is harmless in the middle of a step; the flags are
    // picked up by the next pump or wait.
    if (m_bDone || m_bAsking)
        return;
    switch (button)
    {
    case MUpdateDlgController::EButton::kUpdateNow:
        if (m_Controller.GetUpdateNowButton().isEnabled())
            m_eAction = EAction::kInstall;
        break;
    case MUpdateDlgController::EButton::kRemove:
        // Just a request: m_eAction stays unset until PumpMessages has had the removal confirmed.
        if (m_Controller.GetRemoveButton().isVisible())
            m_bRemoveAsked = true;
        break;
    case MUpdateDlgController::EButton::kStop:
        // The window's own close button arrives here too and knows nothing of the disabled state,
        // so it is checked by hand.
        if (!m_Controller.GetStopButton().isEnabled())
            break;
        // While installing only the wish is noted: the run asks, and stops after its entry.
        if (m_eStop == EStop::kCancel)
            m_bCancelled = true;
        else
            m_eAction = EAction::kLater;
        break;
    }
}

void MUpdateDlg::PumpMessages(int millis)
{
    // Once a quit asked the window to end, or the message loop ends (a turn of it then returns
    // at once), nothing waits for the user any more.
    if (!SNestedLoop::RunMessageLoopFor(millis) || m_pLoop->IsEnded())
    {
        EndForQuit();
        return;
    }
    // Reached when messages are pumped while a question or alert is open; the flags are left for a
    // later turn.
    if (m_bAsking)
        return;
    if (m_bCancelled && !m_bCancelConfirmed)
    {
        m_bAsking = true;
        const bool stop = SMessageDialog::Get()->Ask(Text("TEXT_CANCEL_MAC_TITLE"), Text("TEXT_CANCEL_MAC_BODY"), "OK",
                                                     juce::String(), "Cancel") == SMessageDialog::kAnswerYes;
        m_bAsking = false;
        // A refusal withdraws the wish, so a later press asks anew. If a quit came while the
        // question was open, the wish stays and the run is cancelled.
        if (stop)
            m_bCancelConfirmed = true;
        else if (!m_pLoop->IsEnded())
            m_bCancelled = false;
    }
    if (m_bRemoveAsked)
    {
        // Cleared before the question, so one press asks once whatever the answer.
        m_bRemoveAsked = false;
        m_bAsking = true;
        const bool remove = SMessageDialog::Get()->Ask(Text("TEXT_REMOVE_MAC_TITLE"), Text("TEXT_REMOVE_MAC_BODY"), "OK",
                                                       juce::String(), "Cancel") == SMessageDialog::kAnswerYes;
        m_bAsking = false;
        // A quit during the question outweighs a yes: nothing is removed, and EndForQuit below
        // settles on later.
        if (remove && !m_pLoop->IsEnded())
            m_eAction = EAction::kRemove;
    }
    if (m_pLoop->IsEnded())
        EndForQuit();
}

// Ends the window without asking. During an install it counts as a confirmed cancel; otherwise a
// choice already made stands, and an open one becomes later. It can run several times for one quit
// with the same result, as the loop's callback and PumpMessages both call it.
void MUpdateDlg::EndForQuit()
{
    if (m_eStop == EStop::kCancel)
    {
        m_bCancelled = true;
        m_bCancelConfirmed = true;
    }
    else if (m_eAction == EAction::kNone)
        m_eAction = EAction::kLater;
}

void MUpdateDlg::WaitForAction()
{
    while (m_eAction == EAction::kNone)
    {
        // One turn runs before the check for a window, so a choice set during it still counts.
        PumpMessages(kWaitMillis);
        // Without a window no one can answer; the choice is then "later" (the run's default).
        if (m_pWindow == nullptr && m_eAction == EAction::kNone)
            m_eAction = EAction::kLater;
    }
}

// ----- the progress box -----

void MUpdateDlg::SetTitle(const SString& title)
{
    m_Title = title.GetJuceString();
    if (m_pWindow != nullptr)
        m_pWindow->setName(m_Title);
}

void MUpdateDlg::SetTaskMessage(const SString& message)
{
    m_Controller.SetTaskText(message.GetJuceString());
    PumpMessages();
}

void MUpdateDlg::SetProgressMessage(const SString& message)
{
    m_Controller.SetProgressText(message.GetJuceString());
    PumpMessages();
}

void MUpdateDlg::SetMaximumValue(long maximum)
{
    m_lMaximum = static_cast<int16_t>(maximum);
    // A new maximum starts a new count, so the value and the bar return to zero.
    m_lValue = 0;
    m_Controller.SetProgress(0.0);
}

void MUpdateDlg::SetCurrentValue(long value)
{
    m_lValue = value;
    // Without a positive maximum the bar stays empty, which also avoids dividing by zero. A value
    // of 30 with a maximum of 120 gives 0.25.
    m_Controller.SetProgress(m_lMaximum > 0 ? static_cast<double>(value) / static_cast<double>(m_lMaximum) : 0.0);
    PumpMessages();
}

void MUpdateDlg::SetIndeterminate(bool indeterminate)
{
    // A negative value makes a JUCE progress bar show activity without an amount. m_lValue is left
    // alone, so switching back returns the bar to where it stood.
    m_Controller.SetProgress(indeterminate ? -1.0 : (m_lMaximum > 0 ? static_cast<double>(m_lValue) / m_lMaximum : 0.0));
}

void MUpdateDlg::StepCurrentValue()
{
    SetCurrentValue(m_lValue + 1);
}

long MUpdateDlg::GetCurrentValue()
{
    // Worked back from the bar's fraction, with an indeterminate bar counting as 0. Rounding
    // matters: 0.29 times a maximum of 100 comes out just below 29, and plain truncation would
    // give 28.
    return std::lround(m_Controller.GetProgress() < 0.0 ? 0.0 : m_Controller.GetProgress() * static_cast<double>(m_lMaximum));
}

void MUpdateDlg::SetBytesToTransfer(double total)
{
    SProgressBoxBase::SetBytesToTransfer(total);
}

void MUpdateDlg::SetBytesTransferred(double done)
{
    m_Controller.SetBytesText(BytesLine(done, m_dBytesToTransfer));
    // With no known total the text line alone changes. Otherwise the bar switches to percent with
    // a maximum of 100, replacing the one set before: 1 MB of 3 MB gives the value 33, the
    // fraction being cut off.
    if (m_dBytesToTransfer > 0.0)
    {
        m_lMaximum = 100;
        m_lValue = static_cast<long>(done / m_dBytesToTransfer * 100.0);
        m_Controller.SetProgress(static_cast<double>(m_lValue) / 100.0);
    }
    PumpMessages();
}

juce::String MUpdateDlg::BytesLine(double done, double total)
{
    // The total picks the unit for both numbers, so they can be compared at a glance: 524288 of
    // 2097152 bytes reads 0.50 MB of 2.00 MB. A total of exactly 1048576 is still shown as 1024.00
    // KB.
    const bool megabytes = total > 1048576.0;
    const double unit = megabytes ? 1048576.0 : 1024.0;
    char line[96];
    std::snprintf(line, sizeof line, megabytes ? "%.2f MB of %.2f MB transferred" : "%.2f KB of %.2f KB transferred",
                  done / unit, total / unit);
    return juce::String(line);
}
