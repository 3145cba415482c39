/*
 * Drives one foreground update run: it reads the entries, asks whether to install, processes the
 * ready ones in passes, then rebuilds the database, shows files and closes. The manager supplies
 * the document and the error text, while the host asks and informs the user. Run leaves through
 * Close on each path, so the clean-up also follows a failed read or a declined installation.
 */
#include "store/SUpdatePassRunner.h"

#include <vector>

#include "store/SUpdateMgr.h"

void SUpdatePassRunner::Close()
{
    std::vector<SUpdateInfo> list;
    m_Manager.ReadXMLUpdates(list);
    m_Manager.ShowRestart(list);
    list.clear();
    if (m_bCheckServer)
        m_Manager.CleanupUpdates(false);
    else
        m_Manager.FinishQueueRun();
}

bool SUpdatePassRunner::Run(juce::Component* window)
{
    SUpdateHost& host = SUpdateHost::Get();
    m_Manager.SetFailureSeen(false);
    std::vector<SUpdateInfo> list;
    const bool read = m_Manager.GetUpdates(list, !m_bCheckServer);
    m_bCheckFailed = !read;
    if (!read || list.empty())
    {
        if (!read)
            m_Manager.SetErrorString(m_Manager.Text("MSGBOX_CHECK_FOR_UPDATES_FAILED"), false);
        list.clear();
        Close();
        return false;
    }
    m_Choice = m_bInstallWithoutAsking ? SUpdateHost::eChoiceInstalledWithoutAsking : host.AskToInstall(list, false);
    if (m_Choice != SUpdateHost::eChoiceInstalledWithoutAsking && m_Choice != SUpdateHost::eChoiceInstallNow)
    {
        list.clear();
        Close();
        return false;
    }
    bool failure = false;
    bool stopped = false;
    for (bool first = true; !stopped; first = false)
    {
        if (!first)
            m_Manager.LoadPass(list);
        bool progress = false;
        const long count = static_cast<long>(list.size());
        for (long index = 0; index < count && !stopped; ++index)
        {
            SUpdateInfo& entry = list[static_cast<size_t>(index)];
            if (entry.GetUpdateStatus() != SUpdateInfo::eStatusReady)
                continue;
            host.WillInstall(entry, index + 1, count);
            const long result = m_Manager.ProcessUpdate(entry);
            host.DidInstall(entry, result);
            if (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess)
                progress = true;
            else
                failure = true;
            // Result 2 ends the run after this entry, whose own success or failure is already
            // counted.
            if (result == 2)
                stopped = true;
        }
        // A further pass has to be earned by at least one success; when the ready entries all
        // fail, the loop ends here instead of trying them again.
        if (!progress)
            break;
    }
    list.clear();
    m_Manager.ReadXMLUpdates(list);
    m_Manager.PerformDBRebuild(list);
    m_Manager.ShowFile(list, window);
    list.clear();
    if (failure)
        host.ShowMessage("MSGBOX_DOWNLOADING_COMPLETE_FAIL", m_Manager.GetErrorString());
    Close();
    return !failure;
}
