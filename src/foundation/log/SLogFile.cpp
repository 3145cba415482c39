/*
 * Owns the log file and passes log messages on to it. SetDirectory must come first: until it has
 * opened a writer, the Log and LogDate calls drop their text. CreateBridge registers a listener
 * with the log, and from then on each delivered message reaches Log with its text alone, without
 * type or time.
 */
#include "foundation/log/SLogFile.h"

#include "JuceHeader.h"
#include "foundation/log/SLogFileWriter.h"
#include "foundation/time/SDateTime.h"

std::unique_ptr<SLogFileBridge> SLogFile::s_pLogFileBridge;

namespace
{
std::unique_ptr<SLogFile>& Instance()
{
    static std::unique_ptr<SLogFile> instance;
    return instance;
}
} // namespace

void SLogFileBridge::OnLogMessage(const SLogMessage& message)
{
    SLogFile::Get()->Log(message.GetMessage());
}

SLogFile* SLogFile::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SLogFile>();
    return Instance().get();
}

void SLogFile::Destroy()
{
    Instance().reset();
}

SLogFile::SLogFile() : m_sFileName(u"logfile.txt") {}

SLogFile::~SLogFile()
{
    CloseLogger();
}

void SLogFile::CloseLogger()
{
    // The toolkit keeps only a raw pointer to its logger, so it is cleared before the writer is
    // deleted. A logger set by someone else stays.
    if (m_pLogger && juce::Logger::getCurrentLogger() == m_pLogger.get())
        juce::Logger::setCurrentLogger(nullptr);
    m_pLogger.reset();
}

void SLogFile::SetDirectory(const SFileSpec& folder)
{
    m_Folder = folder;
    if (!m_Folder.IsValid() || m_sFileName.IsEmpty())
        return;
    SFileSpec file = m_Folder;
    if (file.SetFileName(m_sFileName) != 0)
        return;
    m_File = file;
    // The old writer is closed before the new one opens, so the two never hold the file at once.
    CloseLogger();
    m_pLogger = std::make_unique<SLogFileWriter>(m_File.GetNativePath(), "Debug log started", kSizeLimit);
    juce::Logger::setCurrentLogger(m_pLogger.get());
}

void SLogFile::Log(const SString& text)
{
    if (m_bEnabled && m_pLogger)
        m_pLogger->logMessage(text.GetJuceString());
}

void SLogFile::Log(const char* utf8)
{
    if (m_bEnabled && m_pLogger && utf8 != nullptr)
        m_pLogger->logMessage(juce::String::fromUTF8(utf8));
}

void SLogFile::LogDate(const SString& text)
{
    if (!m_bEnabled || !m_pLogger)
        return;
    SDateTime now;
    now.SetCurrentDateTime();
    m_pLogger->logMessage(now.GetDateTimeString().GetJuceString() + ": " + text.GetJuceString());
}

void SLogFile::LogDate(const char* utf8)
{
    if (utf8 != nullptr)
    {
        SString text;
        text.AssignMultiByteString(utf8);
        LogDate(text);
    }
}

void SLogFile::CreateBridge()
{
    if (!s_pLogFileBridge)
        s_pLogFileBridge = std::make_unique<SLogFileBridge>();
}

void SLogFile::DestroyBridge()
{
    s_pLogFileBridge.reset();
}
