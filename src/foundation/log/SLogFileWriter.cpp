#include "foundation/log/SLogFileWriter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t kLogFileMode = S_IRUSR | S_IWUSR;

/** A character that ends an address written in running text. */
bool EndsAddress(unsigned char c)
{
    return std::isspace(c) != 0 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}
} // namespace

SLogFileWriter::SLogFileWriter(const std::string& path, const juce::String& welcome, std::int64_t sizeLimit)
    : m_Path(path), m_SizeLimit(sizeLimit)
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    OpenFile();
    if (m_SizeLimit > 0 && m_Size >= m_SizeLimit)
        Rotate();
    // The banner of the toolkit's own file logger, which earlier logs began with.
    WriteLine("\r\n**********************************************************\r\n" + welcome.toStdString() +
              "\r\nLog started: " + juce::Time::getCurrentTime().toString(true, true).toStdString() + "\r\n");
}

SLogFileWriter::~SLogFileWriter()
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    CloseFile();
}

void SLogFileWriter::logMessage(const juce::String& message)
{
    const std::string line = WithoutQueries(message.toStdString()) + "\r\n";
    const std::lock_guard<std::mutex> hold(m_Lock);
    if (m_SizeLimit > 0 && m_Size > 0 && m_Size + static_cast<std::int64_t>(line.size()) > m_SizeLimit)
        Rotate();
    WriteLine(line);
}

void SLogFileWriter::OpenFile()
{
    m_Fd = ::open(m_Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogFileMode);
    m_Size = 0;
    if (m_Fd < 0)
        return;
    struct stat st{};
    if (::fstat(m_Fd, &st) == 0)
    {
        m_Size = static_cast<std::int64_t>(st.st_size);
        // A log written before by a program that used the default mode is narrowed to its owner.
        if (S_ISREG(st.st_mode) && (st.st_mode & 07777) != kLogFileMode)
            ::fchmod(m_Fd, kLogFileMode);
    }
}

void SLogFileWriter::CloseFile()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

void SLogFileWriter::Rotate()
{
    CloseFile();
    std::rename(m_Path.c_str(), RotatedPath(m_Path).c_str());
    OpenFile();
}

void SLogFileWriter::WriteLine(const std::string& line)
{
    if (m_Fd < 0)
        return;
    for (size_t written = 0; written < line.size();)
    {
        const ssize_t count = ::write(m_Fd, line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<size_t>(count);
        m_Size += count;
    }
}

std::string SLogFileWriter::WithoutQueries(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size())
    {
        const size_t scheme = text.find("://", at);
        if (scheme == std::string::npos)
            break;
        // The address runs from its "://" to the first character that ends it.
        size_t end = scheme + 3;
        while (end < text.size() && !EndsAddress(static_cast<unsigned char>(text[end])))
            ++end;
        const size_t query = text.find_first_of("?#", scheme + 3);
        const size_t kept = query != std::string::npos && query < end ? query : end;
        out.append(text, at, kept - at);
        at = end;
    }
    out.append(text, at, std::string::npos);
    return out;
}
