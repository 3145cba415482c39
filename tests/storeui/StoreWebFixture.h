#pragma once
// The store window's tests: two stand-in stores over verified TLS (a test CA made with openssl),
// the first the store host, the second standing for another host that the first's checkout
// links to; the store window's own browser as the store client's platform half.

#include <fstream>
#include <string>
#include <vector>

#include "storeui/StoreUiFixture.h"
#include "store/transport/SStoreTransport.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "support/ExternalTool.h"
#include "support/TestCertificates.h"

class StoreWebTest : public StoreUiTest
{
protected:
    void SetUp() override
    {
        if (!HaveTool("openssl"))
            GTEST_SKIP() << "openssl is not installed";
        const std::string dir = m_Tree.Folder("tls");
        ASSERT_EQ("", MakeTestCertificates(dir));
        const juce::String d(dir);
        m_Other = Start(m_OtherServer, d, "other", {});
        ASSERT_FALSE(m_Other.empty());
        m_Host = Start(m_Server, d, "store", "https://" + m_Other);
        ASSERT_FALSE(m_Host.empty());
        SWebHosts hosts;
        hosts.shipping = S(m_Host.c_str());
        SLocation::Get()->SetWebHosts(hosts);
        m_Environment.Set("TW_CA_FILE", dir + "/ca.pem");
        SPurchaseBrowserBase::SetFactory([] { return std::make_unique<SStoreWebBrowser>(); });
    }

    void TearDown() override
    {
        SStoreWebBrowser::SetWindowObserver(nullptr);
        SStoreWebBrowser::ReleaseKeptWindow();
        for (juce::ChildProcess* server : {&m_Server, &m_OtherServer})
            if (server->isRunning())
                server->kill();
    }

    /** Starts a stand-in store; its "127.0.0.1:PORT", empty when it did not start. */
    std::string Start(juce::ChildProcess& server, const juce::String& d, const juce::String& name, const std::string& other)
    {
        juce::StringArray command{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key", "--port-file",
                                  d + "/" + name + ".port", "--max-requests", "400", "--max-seconds", "280"};
        if (!other.empty())
            command.addArray({"--other-host", juce::String(other)});
        if (!server.start(command, juce::ChildProcess::wantStdOut))
            return {};
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && server.readProcessOutput(&c, 1) == 1)
            line += c;
        if (line.rfind("port ", 0) != 0)
            return {};
        return "127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
    }

    /** A page of a stand-in store, fetched by the store's transport. */
    static std::string Fetch(const std::string& host, const std::string& path)
    {
        SStoreTransport transport;
        if (!transport.Start("https://" + host + path, ""))
            return "";
        while (transport.Step(100))
        {
        }
        return transport.GetBody();
    }
    std::string ServerLog() { return Fetch(m_Host, "/__log"); }
    /** The other host's log: it is not the store host, so it is read with curl's own command. */
    std::string OtherLog()
    {
        return RunTool({"curl", "-s", "--cacert", juce::String(m_Tree.Folder("tls")) + "/ca.pem",
                        juce::String("https://" + m_Other + "/__log")})
            .toStdString();
    }

    /** Logs in over the stand-in store, hidden. */
    void LogIn()
    {
        ASSERT_EQ(SOnlineResult::kLoggedIn, SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob")));
    }

    /** Takes a picture of the screen area of a component (the web view draws in a window of its own). */
    static bool ScreenShot(juce::Component& c, const std::string& file)
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || !HaveTool("ffmpeg"))
            return false;
        const juce::Rectangle<int> area = c.getScreenBounds();
        const juce::String input = juce::String(display) + "+" + juce::String(area.getX()) + "," + juce::String(area.getY());
        const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
        dir.createDirectory();
        // Started without a fork of this threaded program (see RunTool).
        const juce::File ffmpeg = FindTool("ffmpeg");
        if (ffmpeg == juce::File())
            return false;
        const std::vector<std::string> args{"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                            std::to_string(area.getWidth()) + "x" + std::to_string(area.getHeight()),
                                            "-i", input.toStdString(), "-frames:v", "1",
                                            dir.getChildFile(file).getFullPathName().toStdString()};
        int status = -1;
        return platform::RunProgram(ffmpeg.getFullPathName().toStdString(), args, nullptr, nullptr, &status) &&
               status == 0;
    }

    juce::ChildProcess m_Server, m_OtherServer;
    std::string m_Host, m_Other;
};
