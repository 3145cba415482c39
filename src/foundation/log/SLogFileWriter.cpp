#include "foundation/log/SLogFileWriter.h"

#include <algorithm>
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

/** Whether the text is a host name (two labels or more, the last with a letter), a dotted IPv4
    address, an IPv6 address in brackets or "localhost", optionally with ":port": the start of an
    address written without its scheme. */
bool IsHost(const std::string& text)
{
    std::string host = text;
    if (!host.empty() && host.front() == '[')
    {
        // An IPv6 address in brackets, optionally with ":port".
        const size_t close = host.find(']');
        if (close == std::string::npos || close < 3)
            return false;
        const std::string address = host.substr(1, close - 1);
        const std::string port = host.substr(close + 1);
        if (address.find(':') == std::string::npos || address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return false;
        return port.empty() || (port.size() > 1 && port[0] == ':' && port.find_first_not_of("0123456789", 1) == std::string::npos);
    }
    if (const size_t colon = host.find(':'); colon != std::string::npos)
    {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        host.erase(colon);
    }
    if (host == "localhost")
        return true;
    int labels = 0;
    bool numeric = true;
    bool lastHasLetter = false;
    for (size_t at = 0; at <= host.size(); ++labels)
    {
        size_t end = host.find('.', at);
        if (end == std::string::npos)
            end = host.size();
        if (end == at)
            return false;
        lastHasLetter = false;
        for (size_t i = at; i < end; ++i)
        {
            const auto c = static_cast<unsigned char>(host[i]);
            if (std::isalnum(c) == 0 && c != '-')
                return false;
            if (std::isalpha(c) != 0 || c == '-')
                lastHasLetter = true;
        }
        numeric = numeric && !lastHasLetter;
        at = end + 1;
    }
    return labels >= 2 && (lastHasLetter || (numeric && labels == 4));
}

/** The host (and port) of an address whose authority begins at from, without its user part. */
std::string LogFileWriterHostOf(const std::string& word, size_t from)
{
    const size_t end = std::min(word.find_first_of("/?#", from), word.size());
    const size_t user = word.rfind('@', end == 0 ? 0 : end - 1);
    const size_t start = user != std::string::npos && user >= from && user < end ? user + 1 : from;
    return word.substr(start, end - start);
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
        // A word of running text; an address ends with it.
        if (EndsAddress(static_cast<unsigned char>(text[at])))
        {
            out += text[at++];
            continue;
        }
        size_t wordEnd = at;
        while (wordEnd < text.size() && !EndsAddress(static_cast<unsigned char>(text[wordEnd])))
            ++wordEnd;
        const std::string word = text.substr(at, wordEnd - at);
        at = wordEnd;
        // Where the address's authority (user part, host, port) begins: after its scheme, or
        // after the "//" of an address relative to the page's scheme.
        size_t authority = std::string::npos;
        if (const size_t scheme = word.find("://"); scheme != std::string::npos)
            authority = scheme + 3;
        else if (word.rfind("//", 0) == 0 && IsHost(LogFileWriterHostOf(word, 2)))
            authority = 2;
        if (authority != std::string::npos)
        {
            // What comes before the address, then the address without its user part (a name
            // and password before "@") and without its query and fragment.
            const size_t pathStart = std::min(word.find_first_of("/?#", authority), word.size());
            const size_t user = word.rfind('@', pathStart == 0 ? 0 : pathStart - 1);
            const size_t hostStart = user != std::string::npos && user >= authority ? user + 1 : authority;
            const size_t query = std::min(word.find_first_of("?#", authority), word.size());
            out.append(word, 0, authority);
            if (hostStart < query)
                out.append(word, hostStart, query - hostStart);
            continue;
        }
        // An address without its scheme: a host, then a path, query or fragment. A question
        // mark or hash with nothing after it is the sentence's, not a query. A user part with a
        // password ("name:password@host") goes; a plain "name@host" is a mail address and stays.
        const size_t hostEnd = std::min(word.find_first_of("/?#"), word.size());
        const size_t user = word.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
        const size_t hostStart = user != std::string::npos && user < hostEnd ? user + 1 : 0;
        if (!IsHost(word.substr(hostStart, hostEnd - hostStart)))
        {
            out += word;
            continue;
        }
        const size_t start = hostStart > 0 && word.find(':') < hostStart ? hostStart : 0;
        const size_t query = word.find_first_of("?#");
        const size_t end = query != std::string::npos && query + 1 < word.size() ? query : word.size();
        out.append(word, start, end - start);
    }
    return out;
}
