// Shared by the project document's tests: the library tests' environment (common folder,
// preferences, string database), the locator's services installed in the sound-file
// registry, message boxes answered and recorded, and project files written as text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log/SLog.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/SyntheticCatalogue.h"
#include "project/document/SProjectData.h"
#include "project/locate/SLocatorBase.h"
#include "project/locate/SProjectFileServices.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace projectdoc
{
namespace fs = std::filesystem;

/** Records what reaches the project's listeners: message numbers and the document flags of message 6. */
class DocumentListener : public SMessageListener
{
public:
    bool OnMessage(eBroadcastMessage msg, SMessageId*, void*, void* p2) override
    {
        m_Messages.push_back(msg);
        if (msg == kMsgDocumentChanged)
            m_DocumentFlags |= static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p2));
        return true;
    }
    size_t Count(eBroadcastMessage msg) const
    {
        size_t n = 0;
        for (eBroadcastMessage m : m_Messages)
            n += m == msg ? 1 : 0;
        return n;
    }
    std::vector<eBroadcastMessage> m_Messages;
    std::uint32_t m_DocumentFlags = 0;
};

class ProjectDocumentTest : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        SXMLDatabase::InitializeXMLFramework();
        SetSoundFileServices(std::make_shared<SProjectFileServices>());
        SLocatorBase::s_UserSpec.Reset();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        SFileChooser::SetAnswerer([this](const SFilePanelRequest& request) {
            m_Panels.push_back(request.title.toStdString());
            juce::Array<juce::File> chosen;
            if (!m_Choose.empty())
                chosen.add(juce::File(m_Choose));
            return chosen;
        });
        m_Listener = std::make_unique<DocumentListener>();
    }

    void TearDown() override
    {
        m_Listener.reset();
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SLocatorBase::s_UserSpec.Reset();
        SSoundFileMgr::Destroy();
        SetSoundFileServices(nullptr);
        SXMLDatabase::TerminateXMLFramework();
        m_Environment.reset();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    fs::path Root() const { return m_Environment->Root(); }

    /** Writes a file below the test's folder; its reference. */
    SFileSpec Write(const std::string& relative, const std::string& content) const
    {
        return SFileSpec::FromNativePath(m_Environment->Write(Root() / relative, content).string());
    }

    static std::string Read(const SFileSpec& file)
    {
        std::ifstream in(file.GetNativePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /** Opens a file into the document without message boxes; the code. */
    static int OpenSilently(SProjectData& document, const SFileSpec& file, SResult* result = nullptr,
                            std::uint32_t flags = 0)
    {
        SRunModeInfo silent;
        silent.m_bSilent = true;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        return document.Open(file, SBitFlags(flags), saveType, &silent, result);
    }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
    std::unique_ptr<DocumentListener> m_Listener;
    std::vector<std::string> m_Boxes;
    std::vector<std::string> m_Panels;
    std::string m_Choose; ///< the file the next panel answers, none for Cancel
};
} // namespace projectdoc
