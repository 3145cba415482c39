// The remembered store password in a real keyring: gnome-keyring-daemon on the test's own
// session bus (ctest runs the store tests in one each), its files in a temporary tree.
#include "store/StoreFixture.h"

#include <filesystem>
#include <fstream>

#include "JuceHeader.h"
#include "support/ExternalTool.h"
#include "support/ScopedEnvironment.h"

class StoreKeyringTest : public StoreTest
{
protected:
    void SetUp() override
    {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr || !HaveTool("gnome-keyring-daemon"))
            GTEST_SKIP() << "no private session bus or no gnome-keyring-daemon";
        m_Env.Set("HOME", m_Tree.Folder("home"));
        m_Env.Set("XDG_DATA_HOME", m_Tree.Folder("home/data"));
        m_Env.Set("XDG_RUNTIME_DIR", m_Tree.Folder("run"));
        std::filesystem::permissions(m_Tree.Path("run"), std::filesystem::perms::owner_all);
        // The daemon reads the new keyring's password from its standard input.
        const std::string passwordFile = m_Tree.Path("keyring-password");
        std::ofstream(passwordFile) << "test";
        ASSERT_TRUE(m_Daemon.start(juce::StringArray{"sh", "-c",
                                                     "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$0\"",
                                                     passwordFile.c_str()},
                                   0));
        m_Keyring = std::make_shared<platform::SecretServiceCredentialStore>();
        SAccountMgr::SetCredentialStore(m_Keyring);
    }

    void TearDown() override
    {
        if (m_Daemon.isRunning())
            m_Daemon.kill();
    }

    /** Stores a probe item until the daemon has taken its name on the bus (a bounded number of turns). */
    bool WaitForKeyring()
    {
        for (int turn = 0; turn < 1000; ++turn)
        {
            if (m_Keyring->Store("tunewright-test", "probe", "x") == platform::CredentialResult::ok)
                return m_Keyring->Remove("tunewright-test", "probe") == platform::CredentialResult::ok;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return false;
    }

    juce::ChildProcess m_Daemon;
    ScopedEnvironment m_Env;
    std::shared_ptr<platform::SecretServiceCredentialStore> m_Keyring;
};

TEST_F(StoreKeyringTest, RememberOnStoresTheItemAndOffRemovesIt)
{
    if (!WaitForKeyring())
        GTEST_SKIP() << "the keyring daemon did not come up on this bus";
    SAccountMgr* account = SAccountMgr::Get();
    account->SetPassword(S("p&ss+w\xC3\xB6rd"));
    const std::string service = U(SPrefs::kApplicationID);
    EXPECT_EQ("p&ss+w\xC3\xB6rd", m_Keyring->Find(service, "online_login_password").value_or(""));
    SAccountMgr::Destroy();
    EXPECT_EQ("p&ss+w\xC3\xB6rd", U(SAccountMgr::Get()->GetPassword())) << "read back from the keyring";
    SAccountMgr::SetRememberPassword(false);
    platform::CredentialResult result = platform::CredentialResult::ok;
    EXPECT_FALSE(m_Keyring->Find(service, "online_login_password", &result).has_value());
    EXPECT_EQ(platform::CredentialResult::notFound, result);
}
