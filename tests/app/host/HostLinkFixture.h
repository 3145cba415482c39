#pragma once
// The host links' tests: the windows and controllers above the links as fakes that record
// what they are asked, exports that write a small WAVE file carrying our project chunk, and
// a fresh environment (per-user preferences, home, temporary folder) in a temporary tree.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "app/comm/CommObj.h"
#include "app/comm/MHostNotificationDispatch.h"
#include "app/host/SHostLinkServices.h"
#include "app/host/SPluginManager.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "platform/process/AppLauncher.h"
#include "platform/bus/MemoryNotificationChannel.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "support/AudioFixture.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

/** A short stereo WAVE file; with `ours`, it carries the "QVR4" chunk of our exports. */
inline bool WriteSoundFile(const std::string& path, bool ours)
{
    if (!WriteAudioFile(path, AudioFileKind::Wav, 48000, 2, 480, SineSignal(48000, 440)))
        return false;
    if (!ours)
        return true;
    SChunkFile file;
    const std::string project = "<Project version=\"101\"/>";
    return file.Open(kFilePermReadWrite, SFileSpec::FromNativePath(path)) &&
           file.WriteChunk(SString(u"QVR4"), SDataBlock(project.data(), static_cast<unsigned long>(project.size()))) &&
           file.Close();
}

/** A project with its controller: exports write the target unless told otherwise. */
struct FakeProject : SHostLinkProject
{
    SProjectData project;
    SString suggestedName{u"Spot Music"};
    std::vector<SExportSettings> exports;
    int stops = 0;
    /** Replaces the export; answers whether it wrote the file. */
    std::function<bool(SExportSettings&)> onExport;

    SProjectData* GetProjectData() override { return &project; }
    void StopPlaying() override { ++stops; }
    SFileSpec GetSuggestedExportFile(const SExportSettings&, unsigned long) override
    {
        SFileSpec file;
        file.SetPathAndFileName(SString(u"/nowhere"), suggestedName);
        return file;
    }
    bool Export(SExportSettings& settings) override
    {
        exports.push_back(settings);
        if (onExport)
            return onExport(settings);
        return WriteSoundFile(settings.m_TargetFile.GetNativePath(), true);
    }
};

struct FakeCurator : SHostLinkCurator
{
    FakeProject preview;
    bool hasController = true;
    long exportError = 0;
    int notifications = 0;
    int resets = 0;

    SHostLinkProject* GetProjectController() override { return hasController ? &preview : nullptr; }
    bool OpenDocument(const SFileSpec&, const SBitFlags&, SRunModeInfo*, SResult*) override { return true; }
    void Export(SExportSettings& settings) override
    {
        if (exportError != 0)
        {
            preview.exports.push_back(settings);
            if (settings.m_pResult != nullptr)
                settings.m_pResult->m_lErrorCode = exportError;
            return;
        }
        if (!preview.Export(settings) && settings.m_pResult != nullptr)
            settings.m_pResult->m_lErrorCode = -128;
    }
    void ResetExportSettings() override { ++resets; }
    void NotifyPluginAvailability() override { ++notifications; }
};

struct FakeMainWindow : SHostLinkMainWindow
{
    std::vector<std::string> calls;
    STime length{0.0};
    bool storeFocused = false;

    bool IsStoreFocused() override { return storeFocused; }
    void ShowStore(bool focus) override { calls.push_back(focus ? "ShowStore(focus)" : "ShowStore"); }
    void SetStoreLength(const STime& value) override
    {
        length = value;
        calls.push_back("SetStoreLength");
    }
    STime GetStoreLength() override { return length; }
    void StoreAppModeChange() override { calls.push_back("AppModeChange"); }
    void HideFCPX() override { calls.push_back("HideFCPX"); }
};

struct FakeApplication : SHostLinkApplication
{
    FakeProject timeline;
    bool hasActive = true;
    FakeCurator curator;
    FakeMainWindow window;
    std::vector<std::string> opened;
    bool openSucceeds = true;
    int fronts = 0;
    int hides = 0;
    int storeFocus = 0;
    bool featureReminder = true;

    SHostLinkProject* GetActiveProject() override { return hasActive ? &timeline : nullptr; }
    SHostLinkCurator* GetCurator() override { return &curator; }
    SHostLinkMainWindow* GetMainWindow() override { return &window; }
    void FocusStoreWindow() override { ++storeFocus; }
    bool OpenProject(const SFileSpec& file) override
    {
        opened.push_back(file.GetNativePath());
        return openSucceeds;
    }
    void BringToFront() override { ++fronts; }
    void Hide() override { ++hides; }
    void SetFeatureReminder(bool on) override { featureReminder = on; }
};

/**
    A fresh program environment in a temporary tree: common folder, per-user configuration,
    home and temporary folder; the string database for the error boxes, which a recorder
    answers; the launcher that opens documents records them.
*/
class HostLinkTest : public BroadcastFixture
{
protected:
    HostLinkTest()
    {
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Folder("config"));
        m_Environment.Set("HOME", m_Tree.Folder("home"));
        m_Environment.Set("TMPDIR", m_Tree.Folder("tmp"));
        ResetSingletons();
        SXMLDatabase::InitializeXMLFramework();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            boxes.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        auto launcher = std::make_unique<platform::MemoryAppLauncher>();
        launched = launcher.get();
        platform::SetAppLauncher(std::move(launcher));
        manager.SetApplication(&app);
    }

    ~HostLinkTest() override
    {
        platform::SetAppLauncher(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        SXMLDatabase::TerminateXMLFramework();
        ResetSingletons();
    }

    static void ResetSingletons()
    {
        SAppPrefs::Delete();
        SUserPrefs::Delete();
        SLocation::Destroy();
    }

    /** The English text of a key of a module's string pack. */
    static std::string Text(const char* module, const char* key)
    {
        return Utf8(SText::Get()->GetStringPak(module)->GetString(key));
    }

    /** The program's temporary folder, where the FCPX link renders. */
    static std::string TemporaryFolder()
    {
        SFileSpec file;
        file.SetToTempFile(SString(u"any"));
        return std::filesystem::path(file.GetNativePath()).parent_path().string();
    }

    /** A folder of the tree (made), as a path. */
    std::string Folder(const std::string& name) { return m_Tree.Folder(name); }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
    FakeApplication app;
    SPluginManager manager;
    platform::MemoryAppLauncher* launched = nullptr;
    std::vector<std::string> boxes;
};

/**
    The program's channel on an in-memory bus with the plug-in manager behind its dispatch,
    and a host's end that writes down every reply as "Name" or "Name\tKey=Value...".
*/
struct MemoryHostChannel
{
    explicit MemoryHostChannel(SPluginManager& linkManager) : manager(linkManager)
    {
        program = std::make_unique<CommObj>(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
        dispatch = std::make_unique<MHostNotificationDispatch>(program.get());
        dispatch->CompleteStartup();
        dispatch->SetHandler(&manager);
        manager.SetChannel(dispatch.get());
        host->Observe(platform::kPluginObject, [this](const platform::Notification& reply) {
            std::string line = reply.name;
            for (const auto& [key, value] : reply.userInfo)
                line += "\t" + key + "=" + value;
            const std::lock_guard<std::mutex> lock(mutex);
            replies.push_back(line);
        });
    }

    ~MemoryHostChannel()
    {
        manager.SetChannel(nullptr);
        host->StopObserving();
    }

    /** The host posts to the program. */
    bool Send(const std::string& name, const std::map<std::string, std::string>& info = {})
    {
        return host->Post(platform::kApplicationObject, platform::Notification{name, info});
    }

    std::vector<std::string> Replies()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return replies;
    }

    SPluginManager& manager;
    std::shared_ptr<platform::MemoryNotificationBus> bus = platform::MemoryNotificationBus::Create();
    std::shared_ptr<platform::MemoryNotificationChannel> host = bus->Connect();
    std::unique_ptr<CommObj> program;
    std::unique_ptr<MHostNotificationDispatch> dispatch;
    std::mutex mutex;
    std::vector<std::string> replies;
};
