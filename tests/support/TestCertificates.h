#pragma once
// A test certificate authority and a server certificate for 127.0.0.1, made with openssl, for
// the tests that run the stand-in store over verified TLS.

#include <fstream>
#include <string>

#include "JuceHeader.h"

/** Writes ca.pem, ca.key, server.pem and server.key into the folder; the failing command, or empty. */
inline std::string MakeTestCertificates(const std::string& dir)
{
    std::ofstream(dir + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
    const juce::String d(dir);
    for (const juce::StringArray& command :
         {juce::StringArray{"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                            "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Store Test CA"},
          juce::StringArray{"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                            d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"},
          juce::StringArray{"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                            "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/ext.cnf"}})
    {
        juce::ChildProcess tool;
        const bool started = tool.start(command, juce::ChildProcess::wantStdErr);
        if (started)
            tool.readAllProcessOutput();
        if (!started || !tool.waitForProcessToFinish(60000) || tool.getExitCode() != 0)
            return command.joinIntoString(" ").toStdString();
    }
    return {};
}
