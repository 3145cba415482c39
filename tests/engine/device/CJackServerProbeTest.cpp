#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/device/CJackServerProbe.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace
{
/** Leaves a listening socket's file at path, as a server does; false when it could not. */
bool MakeSocketFile(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket); // the file stays
    return bound;
}

/**
    A probe whose sockets lie in a temporary runtime folder (PipeWire's place) under a server
    name of its own, so no server running on the machine answers for it, and whose client is
    opened by a stand-in that counts the opens.
*/
class JackServerProbeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Environment.Set("JACK_DEFAULT_SERVER", "tw-test-" + std::to_string(::getpid()));
        m_Environment.Unset("JACK_PROMISCUOUS_SERVER");
        m_Environment.Unset("PIPEWIRE_REMOTE");
        m_Environment.Unset("XDG_RUNTIME_DIR");
        m_Environment.Set("PIPEWIRE_RUNTIME_DIR", m_Tree.Path());
        CJackServerProbe::SetConnector([this] {
            ++m_Opens;
            return m_Answers;
        });
    }
    void TearDown() override { CJackServerProbe::SetConnector({}); }

    std::string Socket() const { return m_Tree.Path("pipewire-0"); }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
    int m_Opens = 0;
    bool m_Answers = true;
};
} // namespace

TEST(JackServerProbePlaces, TheSocketsAreWhereLibjackAndPipeWireLookForThem)
{
    const std::string user = std::to_string(::geteuid());
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> environment; // null value: unset
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"the defaults",
         {{"JACK_DEFAULT_SERVER", nullptr}, {"JACK_PROMISCUOUS_SERVER", nullptr}, {"PIPEWIRE_REMOTE", nullptr},
          {"PIPEWIRE_RUNTIME_DIR", nullptr}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
         {"/dev/shm/jack_default_" + user + "_0", "/dev/shm/jack-" + user + "/default/jack_0",
          "/run/user/7/pipewire-0"}},
        {"a named server and PipeWire's own folder and remote",
         {{"JACK_DEFAULT_SERVER", "studio"}, {"JACK_PROMISCUOUS_SERVER", nullptr}, {"PIPEWIRE_REMOTE", "remote-1"},
          {"PIPEWIRE_RUNTIME_DIR", "/pw"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
         {"/dev/shm/jack_studio_" + user + "_0", "/dev/shm/jack-" + user + "/studio/jack_0", "/pw/remote-1"}},
        {"a server shared by all users, a remote given as a path",
         {{"JACK_DEFAULT_SERVER", nullptr}, {"JACK_PROMISCUOUS_SERVER", "1"}, {"PIPEWIRE_REMOTE", "/srv/pw"},
          {"PIPEWIRE_RUNTIME_DIR", nullptr}, {"XDG_RUNTIME_DIR", nullptr}},
         {"/dev/shm/jack_default_0", "/dev/shm/jack-" + user + "/default/jack_0", "/srv/pw"}},
        {"an empty server name, as libjack takes it; no runtime folder: no PipeWire socket",
         {{"JACK_DEFAULT_SERVER", ""}, {"JACK_PROMISCUOUS_SERVER", nullptr}, {"PIPEWIRE_REMOTE", ""},
          {"PIPEWIRE_RUNTIME_DIR", ""}, {"XDG_RUNTIME_DIR", nullptr}},
         {"/dev/shm/jack__" + user + "_0", "/dev/shm/jack-" + user + "//jack_0"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ScopedEnvironment environment;
        for (const auto& [name, value] : test.environment)
            value != nullptr ? environment.Set(name, value) : environment.Unset(name);
        EXPECT_EQ(test.paths, CJackServerProbe::socketPaths());
    }
}

TEST_F(JackServerProbeTest, WithoutASocketNoClientIsOpened)
{
    // Nothing there, and a plain file where the socket would be: no server could answer.
    EXPECT_FALSE(CJackServerProbe::serverAnswers());
    m_Tree.Write("pipewire-0", "not a socket");
    EXPECT_FALSE(CJackServerProbe::serverAnswers());
    EXPECT_EQ(0, m_Opens);
}

TEST_F(JackServerProbeTest, WithASocketOneClientIsOpenedAndItsAnswerKept)
{
    for (const bool answers : {true, false})
    {
        SCOPED_TRACE(answers ? "a server answers" : "nothing answers on the socket");
        CJackServerProbe::forget();
        m_Opens = 0;
        m_Answers = answers;
        std::remove(Socket().c_str());
        ASSERT_TRUE(MakeSocketFile(Socket()));
        EXPECT_EQ(answers, CJackServerProbe::serverAnswers());
        EXPECT_EQ(answers, CJackServerProbe::serverAnswers());
        EXPECT_EQ(answers, CJackServerProbe::serverAnswers());
        EXPECT_EQ(1, m_Opens);
    }
}

TEST_F(JackServerProbeTest, AServerThatStartsStopsOrStartsAgainIsAskedAgain)
{
    EXPECT_FALSE(CJackServerProbe::serverAnswers());
    EXPECT_EQ(0, m_Opens);

    ASSERT_TRUE(MakeSocketFile(Socket())); // started
    EXPECT_TRUE(CJackServerProbe::serverAnswers());
    EXPECT_EQ(1, m_Opens);

    // Started again: a new socket file of the same name (made before the old one goes, so it
    // cannot be the same file).
    ASSERT_TRUE(MakeSocketFile(Socket() + ".new"));
    ASSERT_EQ(0, std::rename((Socket() + ".new").c_str(), Socket().c_str()));
    m_Answers = false;
    EXPECT_FALSE(CJackServerProbe::serverAnswers());
    EXPECT_EQ(2, m_Opens);

    ASSERT_EQ(0, std::remove(Socket().c_str())); // stopped
    m_Answers = true;
    EXPECT_FALSE(CJackServerProbe::serverAnswers());
    EXPECT_EQ(2, m_Opens) << "no socket, no client";
}
