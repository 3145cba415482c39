/*
 * Drives one foreground update run over a shared update manager, with an optional view that
 * replaces the host at the points where Run asks or reports. Run reads the entries, settles the
 * install choice, then passes ready entries one at a time to the manager until a pass makes no
 * progress, an entry stops it or the user cancels. The catalogue and display steps follow, and
 * then Close gives the restart advice and tidies up. Choosing removal of a queue skips Close and
 * deletes the queue instead.
 */
#include "store/update/SUpdatePassRunner.h"

#include <vector>

#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdateQueueRun.h"

void SUpdatePassRunner::Close()
{
    std::vector<SUpdateInfo> list;
    // The restart advice depends on entries marked successful, so it must be read and shown before
    // the clean-up below takes those entries out of the document.
    m_Manager.ReadXMLUpdates(list);
    m_Manager.ShowRestart(list);
    list.clear();
    if (m_bCheckServer)
        m_Manager.CleanupUpdates(false);
    else
        m_Manager.QueueRun().FinishQueueRun();
}

bool SUpdatePassRunner::Run(juce::Component* window)
{
    SUpdateHost& host = SUpdateHost::Get();
    m_Manager.SetFailureSeen(false);
    m_bCancelled = false;
    std::vector<SUpdateInfo> list;
    const bool read = m_Manager.GetUpdates(list, !m_bCheckServer);
    m_bCheckFailed = !read;
    if (!read)
        m_Manager.SetErrorString(m_Manager.Text("MSGBOX_CHECK_FOR_UPDATES_FAILED"), false);
    if (m_pView != nullptr)
        m_pView->ListRead(list, read);
    if (!read || list.empty())
    {
        list.clear();
        Close();
        return false;
    }
    if (m_bInstallWithoutAsking)
        m_Choice = SUpdateHost::eChoiceInstalledWithoutAsking;
    else
        m_Choice = m_pView != nullptr ? m_pView->AskToInstall(list) : host.AskToInstall(list, false);
    if (m_Choice == SUpdateHost::eChoiceRemove && !m_bCheckServer)
    {
        // The queue goes with its work items; nothing of it is installed.
        list.clear();
        m_Manager.CleanupUpdates(true);
        return false;
    }
    if (m_Choice != SUpdateHost::eChoiceInstalledWithoutAsking && m_Choice != SUpdateHost::eChoiceInstallNow)
    {
        list.clear();
        Close();
        return false;
    }
    bool failure = false;
    bool stopped = false;
    // The first pass uses the list already shown to the user; later ones reload it. With three
    // ready entries of which two succeed, a second pass runs, and if that installs nothing the
    // loop ends.
    for (bool first = true; !stopped; first = false)
    {
        if (!first)
        {
            m_Manager.QueueRun().LoadPass(list);
            if (m_pView != nullptr)
                m_pView->PassLoaded(list);
        }
        else if (m_pView != nullptr)
            m_pView->PassLoaded(list);
        bool progress = false;
        const long count = static_cast<long>(list.size());
        for (long index = 0; index < count && !stopped; ++index)
        {
            SUpdateInfo& entry = list[static_cast<size_t>(index)];
            if (entry.GetUpdateStatus() != SUpdateInfo::eStatusReady)
                continue;
            if (m_pView != nullptr && m_pView->IsCancelRequested())
            {
                m_bCancelled = true;
                stopped = true;
                break;
            }
            if (m_pView != nullptr)
                m_pView->WillInstall(entry, index + 1, count);
            else
                host.WillInstall(entry, index + 1, count);
            const long result = m_Manager.ProcessUpdate(entry);
            if (m_pView != nullptr)
                m_pView->DidInstall(entry, result);
            else
                host.DidInstall(entry, result);
            if (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess)
                progress = true;
            else
                failure = true;
            // Result 2 ends the whole run after this entry, but it is not a cancel, so the display
            // step still runs.
            if (result == 2)
                stopped = true;
        }
        if (!progress)
            break;
    }
    if (failure)
        m_Manager.SetFailureSeen(true);
    // The last pass's list lacks what earlier passes finished, so the full document is read again
    // for the steps that look at successful entries.
    list.clear();
    m_Manager.ReadXMLUpdates(list);
    const auto stepsAfterPasses = [&] {
        // What was installed before a cancel is in the catalogue all the same.
        m_Manager.PerformDBRebuild(list);
        if (!m_bCancelled)
            m_Manager.ShowFile(list, window);
    };
    if (m_pView != nullptr)
        m_pView->RunStepsAfterPasses(m_bCancelled, stepsAfterPasses);
    else
        stepsAfterPasses();
    list.clear();
    if (m_pView != nullptr)
        m_pView->RunEnded(failure, m_bCancelled);
    else if (failure)
        host.ShowMessage("MSGBOX_DOWNLOADING_COMPLETE_FAIL", m_Manager.GetErrorString());
    Close();
    return !failure && !m_bCancelled;
}
