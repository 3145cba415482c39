#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/jobs/SCryptoBase.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "platform/credentials/CredentialStore.h"
#include "store/account/SAccountMgr.h"
#include "store/update/SUpdateMgr.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

/** An updater over temporary folders: two library locations, this build's version 6.0.8, English. */
class TestUpdateMgr : public SUpdateMgr
{
public:
    TestUpdateMgr(SUserPrefs* prefs, const TempTree& tree) : SUpdateMgr(prefs), m_Tree(tree) {}

    double GetApplicationVersion() const override { return SAppInfoBase::VersionNumber(U8(m_Version)); }
    SString GetLanguageCode() const override { return SString(u"en"); }
    SString GetUpdateListAddress() const override { return m_Address.empty() ? SUpdateMgr::GetUpdateListAddress() : U8(m_Address); }
    /** The stand-in back end speaks plain http on the loopback; every other address is checked as shipped. */
    bool IsAllowedAddress(const SString& address) const override
    {
        return (m_AllowLoopback && Str(address).rfind("http://127.0.0.1:", 0) == 0) || SUpdateMgr::IsAllowedAddress(address);
    }

    std::string m_Version = "6.0.8";
    std::string m_Address;
    bool m_AllowLoopback = false;

protected:
    void GetLibraryFolders(eFolderLocation kind, bool all, std::vector<SFileSpec>& folders) const override
    {
        folders.clear();
        const std::string name = kind == eLibrariesFolder ? "Libraries" : kind == eSoundFilesFolder ? "Sound Files" : "Encoding";
        folders.push_back(m_Tree.Spec("lib1/" + name, true));
        if (all)
            folders.push_back(m_Tree.Spec("lib2/" + name, true));
    }

private:
    const TempTree& m_Tree;
};

/**
    The standard folders redirected into a temporary tree, preferences of its own, a test content
    key, and a store account of its own (over per-user preferences in the tree and credentials
    held in memory) for the queue's store items.
*/
class UpdateFixture
{
public:
    UpdateFixture()
    {
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Folder("config"));
        SAccountMgr::Destroy();
        SUserPrefs::Delete();
        SAccountMgr::SetCredentialStore(std::make_shared<platform::InMemoryCredentialStore>());
        for (const char* folder : {"common", "help", "news", "demos", "packs", "hits", "previews", "app", "plugins",
                                   "documents", "lib1/Libraries", "lib2/Libraries", "lib1/Sound Files",
                                   "lib2/Sound Files", "lib1/Encoding", "lib2/Encoding"})
            m_Tree.Folder(folder);
        const std::pair<eFolderLocation, const char*> folders[] = {
            {eCommonFolder, "common"},     {eHelpFolder, "help"},        {eNewsFolder, "news"},
            {eDemoProjectsFolder, "demos"}, {eUpdatePacksFolder, "packs"}, {eHitSoundFilesFolder, "hits"},
            {ePreviewsFolder, "previews"}, {eApplicationFolder, "app"},   {ePlugInsFolder, "plugins"},
            {eDocumentsFolder, "documents"}};
        for (const auto& [location, name] : folders)
        {
            m_Saved.emplace_back(location, SLocation::Get()->GetFolder(location));
            SLocation::Get()->SetFolder(location, m_Tree.Spec(name, true));
        }
        m_Prefs = std::make_unique<SUserPrefs>(m_Tree.Root() / "prefs.plist", nullptr);
        m_Prefs->SetUpdateVersion(5);
        SCryptoBase::ConfigureContentPassPhrase(PassPhrase());
        m_Manager = std::make_unique<TestUpdateMgr>(m_Prefs.get(), m_Tree);
    }
    ~UpdateFixture()
    {
        m_Manager.reset();
        SAccountMgr::Destroy();
        SAccountMgr::SetCredentialStore(nullptr);
        SUserPrefs::Delete();
        SCryptoBase::ForgetContentPassPhrase();
        for (const auto& [location, folder] : m_Saved)
            SLocation::Get()->SetFolder(location, folder);
    }

    static std::string PassPhrase() { return std::string(157, 'k'); }

    /** Every path under the tree, for checking that nothing was made or removed. */
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Tree.Root()))
            paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    /** Opens a plain list holding the given Update elements. */
    bool OpenList(const std::string& updates, const std::string& name = "list.xml")
    {
        const std::string path = m_Tree.Write(name, "<?xml version=\"1.0\"?>\n<Updates>" + updates + "</Updates>\n");
        const SFileSpec file = SFileSpec::FromNativePath(path);
        return m_Manager->Open(&file);
    }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
    std::vector<std::pair<eFolderLocation, SFileSpec>> m_Saved;
    std::unique_ptr<SUserPrefs> m_Prefs;
    std::unique_ptr<TestUpdateMgr> m_Manager;
};
