// The remembered store password in a real keyring: gnome-keyring-daemon on the test's own
// session bus (ctest runs the store tests in one each), its files in a temporary tree. The
// account asks the keyring on a worker, so the tests let the event loop run until it answered.
#include "store/StoreFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "JuceHeader.h"
#include "support/ExternalTool.h"
#include "support/ScopedEnvironment.h"
#include "support/SilentBusService.h"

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
        // With a login keyring, the daemon reads the new keyring's password from its standard
        // input; without, it has no default keyring, and writing one would mean making it.
        const std::string passwordFile = m_Tree.Path("keyring-password");
        std::ofstream(passwordFile) << "test";
        const char* command = WithLoginKeyring()
                                  ? "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$0\""
                                  : "exec gnome-keyring-daemon --foreground --components=secrets < /dev/null";
        ASSERT_TRUE(m_Daemon.start(juce::StringArray{"sh", "-c", command, passwordFile.c_str()}, 0));
        m_Keyring = std::make_shared<platform::SecretServiceCredentialStore>();
        SAccountMgr::SetCredentialStore(m_Keyring);
    }

    void TearDown() override
    {
        if (m_Daemon.isRunning())
            m_Daemon.kill();
    }

    virtual bool WithLoginKeyring() const { return true; }

    /** Asks until the daemon has taken its name on the bus (a bounded number of turns). */
    bool WaitForKeyring()
    {
        for (int turn = 0; turn < 1000; ++turn)
        {
            platform::CredentialResult result = platform::CredentialResult::unavailable;
            m_Keyring->Find("tunewright-test", "probe", &result);
            if (result == platform::CredentialResult::notFound)
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return false;
    }

    int Told(const char* key) const
    {
        return static_cast<int>(std::count(m_Collaborators->messages.begin(), m_Collaborators->messages.end(), key));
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
    account->AwaitCredentialStore();
    const std::string service = U(SPrefs::kApplicationID);
    EXPECT_EQ("p&ss+w\xC3\xB6rd", m_Keyring->Find(service, "online_login_password").value_or(""));
    SAccountMgr::Destroy();
    SAccountMgr::Get()->AwaitCredentialStore();
    EXPECT_EQ("p&ss+w\xC3\xB6rd", U(SAccountMgr::Get()->GetPassword())) << "read back from the keyring";
    SAccountMgr::SetRememberPassword(false);
    SAccountMgr::Get()->AwaitCredentialStore();
    platform::CredentialResult result = platform::CredentialResult::ok;
    EXPECT_FALSE(m_Keyring->Find(service, "online_login_password", &result).has_value());
    EXPECT_EQ(platform::CredentialResult::notFound, result);
}

TEST_F(StoreKeyringTest, ATypedPasswordReachesTheKeyringOnlyWhenItsLoginSucceeds)
{
    if (!WaitForKeyring())
        GTEST_SKIP() << "the keyring daemon did not come up on this bus";
    const std::string service = U(SPrefs::kApplicationID);
    SAccountMgr* account = SAccountMgr::Get();
    account->AwaitCredentialStore();
    account->HoldPassword(S("typed"));
    account->SetLoginPhase(SAccountMgr::kNotLoggedIn); // the login failed
    account->AwaitCredentialStore();
    EXPECT_FALSE(m_Keyring->Find(service, "online_login_password").has_value()) << "a failed login writes nothing";
    EXPECT_EQ("typed", U(account->GetPassword())) << "kept for this run";

    account->UpdateServerLogin(S("me@x.y"), S("Me"));
    account->AwaitCredentialStore();
    EXPECT_EQ("typed", m_Keyring->Find(service, "online_login_password").value_or(""));
    EXPECT_EQ(0, Told("ERR_NO_CREDENTIAL_STORE"));
}

/**
    The same daemon without any keyring: there is no default one to write in, and making one
    would ask the user through the desktop's prompter. Here the prompter never answers, as a
    prompt nobody sees: whoever asked it would wait for ever.
*/
class StoreKeyringWithoutKeyringTest : public StoreKeyringTest
{
protected:
    bool WithLoginKeyring() const override { return false; }

    SilentBusService m_Prompter{"org.gnome.keyring.SystemPrompter"};
};

TEST_F(StoreKeyringWithoutKeyringTest, ALoginIsNotRememberedAndTheUserIsToldOnceWithoutAPrompt)
{
    if (!WaitForKeyring())
        GTEST_SKIP() << "the keyring daemon did not come up on this bus";
    EXPECT_FALSE(m_Keyring->IsAvailable()) << "a keyring would have to be made";
    const std::string service = U(SPrefs::kApplicationID);
    SAccountMgr* account = SAccountMgr::Get();
    account->TellIfPasswordCannotBeRemembered();
    for (const char* password : {"first", "second"})
    {
        account->HoldPassword(S(password));
        account->UpdateServerLogin(S("me@x.y"), S("Me"));
        account->AwaitCredentialStore();
        account->Logout();
    }
    EXPECT_EQ(1, Told("ERR_NO_CREDENTIAL_STORE"));
    EXPECT_EQ("second", U(account->GetPassword())) << "kept for this run only";
    platform::CredentialResult result = platform::CredentialResult::ok;
    EXPECT_FALSE(m_Keyring->Find(service, "online_login_password", &result).has_value());
    EXPECT_EQ(platform::CredentialResult::notFound, result) << "the daemon still answers: nothing waits on a prompt";
    EXPECT_TRUE(m_Prompter.IsOwned());
    EXPECT_EQ(0, m_Prompter.Calls()) << "the keyring was never asked to prompt";
}
