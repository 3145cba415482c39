#include "store/update/SUpdateListFetcher.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "JuceHeader.h"
#include "foundation/jobs/SFileDecompressor.h"
#include "foundation/jobs/SFileDownloader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/FileText.h"
#include "store/packages/SPrivateFolder.h"
#include "store/transport/SBrowserCookie.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePaths.h"

namespace fs = std::filesystem;

SUpdateListFetcher::SUpdateListFetcher(SUpdateMgr& mgr) : m_Mgr(mgr) {}

SString SUpdateListFetcher::CleanDownloadName(const SString& address)
{
    std::string url = SUpdatePaths::ToUtf8(address);
    url = url.substr(0, url.find_first_of("?#"));
    if (const std::string::size_type scheme = url.find("://"); scheme != std::string::npos)
    {
        const std::string::size_type path = url.find('/', scheme + 3);
        url = path == std::string::npos ? std::string() : url.substr(path);
    }
    std::string name = url.substr(url.find_last_of("/\\") == std::string::npos ? 0 : url.find_last_of("/\\") + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        name = "download";
    return SUpdatePaths::Utf8ToText(name);
}

SFileSpec SUpdateListFetcher::DownloadUpdateFile() const
{
    return DownloadUpdateFile(m_Mgr.m_pProgressBox);
}

SFileSpec SUpdateListFetcher::DownloadUpdateFile(SProgressBoxBase* box) const
{
    return FetchUpdateList(box, box);
}

SFileSpec SUpdateListFetcher::FetchUpdateList(SProgressBoxBase* box, SProgressBoxBase* transfer) const
{
    const SFileSpec common = m_Mgr.GetStandardFolder(eCommonFolder);
    if (!common.IsValid())
        return SFileSpec();
    SFileSpec plain = common;
    plain.AppendToPath(SString(FILE_UPDATE_DATABASE_FILE));
    SFileSpec enciphered = common;
    enciphered.AppendToPath(SString(FILE_UPDATE_DATABASE_ENCRYPTED_FILE));
    m_Mgr.m_bFetchedOverTLS = false;
    if (SDebugOptions::Get()->GetUseLocalUpdateList() && plain.Exists())
        return plain;

    const SString address = m_Mgr.GetUpdateListAddress();
    if (address.IsEmpty() || !m_Mgr.IsAllowedAddress(address))
    {
        m_Mgr.Refuse(nullptr, SString(u"the update list's address is not an https address of the store: ") + address);
        return SFileSpec();
    }
    if (box)
    {
        box->SetTaskMessage(m_Mgr.Text("TEXT_DOWNLOADING_UPDATE_FILE_TITLE"));
        box->SetProgressMessage(m_Mgr.Text("TEXT_DOWNLOADING_UPDATE_FILE"));
    }

    const SPrivateFolder work;
    if (!work.IsValid())
        return SFileSpec();
    const SFileSpec archive = work.File(SUpdatePaths::ToUtf8(CleanDownloadName(address)));
    SFileDownloader download(SFileSpec(address), archive);
    download.SetAddressRule([this](const std::string& url) { return m_Mgr.IsAllowedAddress(SUpdatePaths::Utf8ToText(url)); });
    download.SetShowProgress(transfer);
    const bool fetched = download.Open() && download.Process();
    download.Close();
    if (!fetched)
    {
        SLogFile::Get()->LogDate(SString(u"The update list could not be fetched: ") + download.GetLastError());
        return SFileSpec();
    }
    const std::filesystem::path unpacked = work.GetPath() / "list";
    std::error_code error;
    fs::create_directory(unpacked, error);
    SFileDecompressor unzip(archive, SFileSpec::FromNativePath(unpacked.string(), true));
    unzip.SetCheckFirst(true);
    unzip.SetLimits(SUpdateMgr::kMaxListEntries, SUpdateMgr::kMaxListBytes);
    SString reason;
    const bool opened = unzip.Open();
    const bool checked = opened && unzip.CheckArchive(&reason);
    const bool expanded = checked && unzip.Process();
    unzip.Close();
    if (!expanded)
    {
        m_Mgr.Refuse(nullptr, SString(u"the update list's archive was not unpacked: ") + reason);
        return SFileSpec();
    }
    // Only the list itself leaves the private folder; an older list goes first.
    SFileSpec result;
    for (const SFileSpec* target : {&plain, &enciphered})
    {
        fs::remove(target->GetNativePath(), error);
        const fs::path source = unpacked / SUpdatePaths::ToUtf8(target->GetFileName());
        if (fs::is_regular_file(fs::symlink_status(source, error)) &&
            fs::copy_file(source, target->GetNativePath(), fs::copy_options::overwrite_existing, error) &&
            !result.IsValid())
            result = *target;
    }
    // Certificates are always checked: a list fetched over https came from the store's host.
    m_Mgr.m_bFetchedOverTLS = result.IsValid() && juce::String(SUpdatePaths::ToUtf8(address)).startsWithIgnoreCase("https://");
    return result;
}

SFileSpec SUpdateListFetcher::DownloadUpdateFileAside() const
{
    struct Fetch
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        SFileSpec list;
        SUnseenProgressBox cancel; // its cancel, from the message thread, stops the transfer
    };
    const auto fetch = std::make_shared<Fetch>();
    // No progress box is shown: a window's box is the message thread's.
    std::thread worker([this, fetch] {
        const SFileSpec list = FetchUpdateList(nullptr, &fetch->cancel);
        const std::lock_guard<std::mutex> guard(fetch->mutex);
        fetch->list = list;
        fetch->finished = true;
        fetch->done.notify_all();
    });
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    bool handleEvents = manager != nullptr && manager->isThisTheMessageThread();
    // On the message thread the wait is one of the program's own loops: a quit cancels the
    // transfer and goes on once the worker has ended, instead of shutting down under it.
    std::unique_ptr<SNestedLoop> loop;
    if (handleEvents)
        loop = std::make_unique<SNestedLoop>([fetch] { fetch->cancel.Cancel(); });
    {
        std::unique_lock<std::mutex> guard(fetch->mutex);
        while (!fetch->finished)
        {
            if (!handleEvents)
            {
                fetch->done.wait(guard);
                continue;
            }
            guard.unlock();
            // Once a quit has come, or the message loop ends, the transfer stops now instead of
            // at the network's time-out.
            handleEvents = loop->Turn(SUpdateMgr::kEventSliceMilliseconds);
            if (!handleEvents)
                fetch->cancel.Cancel();
            guard.lock();
        }
    }
    worker.join();
    return fetch->list;
}

bool SUpdateListFetcher::DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted)
{
    if (!m_Mgr.IsHostReachable())
        return false;
    SFileDownloader download(address, destination);
    // A download that begins on the store stays there: every redirect goes to a configured host
    // or fails. An entry's data file from elsewhere (never code: ProcessUpdate refuses that
    // first) is followed over https only, hop by hop, as before. The rule judges the whole
    // address, its scheme and host included.
    const bool fromStore = m_Mgr.IsAllowedAddress(address.GetURL());
    download.SetAddressRule([this, fromStore](const std::string& url) {
        return !fromStore || m_Mgr.IsAllowedAddress(FileText::FromUTF8(url));
    });
    download.SetDecipher(encrypted);
    download.SetShowProgress(m_Mgr.m_pProgressBox);
    SBrowserCookie::AttachJar(download);
    const bool done = download.Open() && download.Process();
    download.Close();
    if (!done)
        SLogFile::Get()->LogDate(SString(u"Download failed: ") + address.GetPath() + SString(u": ") + download.GetLastError());
    return done && destination.Exists();
}
