/*
 * Converts between POSIX paths, loose URL text and the percent-encoded URL strings that file
 * references hold. FromPath and FromURLText make such strings; the component functions take them
 * apart with Split and look for "/" while the path is still encoded, so an escaped slash inside a
 * name is not taken for a separator. The functions share no changing state and work on bytes,
 * which lets UTF-8 pass through without being decoded into characters.
 */
#include "foundation/files/FileURL.h"

#include <cctype>

namespace FileURL
{
namespace
{
const char* const kHex = "0123456789ABCDEF";

// "%", "?", "#" and the blank are left out, so the encoders escape them: a literal "%" in a file
// name becomes "%25" and comes back unchanged from Decode.
bool IsPathChar(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    switch (c)
    {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':':
    case '@': case '/':
        return true;
    default:
        return false;
    }
}

// The -1 for a character that is no hex digit is what tells Decode to leave a broken escape alone.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A character that may appear in URL text as given (RFC 3986 reserved and unreserved sets and
// the percent sign of escapes).
bool IsURLChar(unsigned char c)
{
    return IsPathChar(c) || c == '?' || c == '#' || c == '[' || c == ']' || c == '%';
}

// Unlike EncodePath this escapes "/" as well, so the name "a/b" becomes "a%2Fb" and stays one
// component.
std::string EncodeComponent(const std::string& name)
{
    std::string out;
    // The unsigned type matters: byte 0xC3 gives the indexes 12 and 3, hence "%C3", while a
    // negative char would index outside kHex.
    for (unsigned char c : name)
    {
        if (IsPathChar(c) && c != '/')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
} // namespace

std::string EncodePath(const std::string& path)
{
    std::string out;
    out.reserve(path.size() + 8);
    for (unsigned char c : path)
    {
        if (IsPathChar(c))
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie within the text, so a trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0)
            {
                // "%41" gives 4 * 16 + 1 = 65, the letter "A". The result is not scanned again, so
                // "%2541" decodes to "%41".
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FromPath(const std::string& path, bool isFolder)
{
    std::string url = "file://" + EncodePath(path);
    if (isFolder && url.back() != '/')
        url += '/';
    return url;
}

std::string FromURLText(const std::string& text)
{
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    size_t colon = 0;
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    while (colon < text.size() && text[colon] != ':')
    {
        const unsigned char c = static_cast<unsigned char>(text[colon]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        ++colon;
    }
    // There is no colon, or nothing follows it.
    if (colon == text.size() || colon + 1 == text.size())
        return {};
    std::string out = text.substr(0, colon + 1);
    for (size_t i = colon + 1; i < text.size(); ++i)
    {
        // "%" passes through, so text that is already escaped is not escaped twice; a blank or
        // control character rejects the whole text.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else if (IsURLChar(c))
            out += static_cast<char>(c);
        else
            return {};
    }
    return out;
}

Parts Split(const std::string& url)
{
    Parts parts;
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
    {
        parts.path = url;
        return parts;
    }
    size_t pathStart = colon + 1;
    if (url.compare(pathStart, 2, "//") == 0)
    {
        pathStart = url.find_first_of("/?#", pathStart + 2);
        if (pathStart == std::string::npos)
            pathStart = url.size();
    }
    size_t suffixStart = url.find_first_of("?#", pathStart);
    if (suffixStart == std::string::npos)
        suffixStart = url.size();
    parts.prefix = url.substr(0, pathStart);
    parts.path = url.substr(pathStart, suffixStart - pathStart);
    parts.suffix = url.substr(suffixStart);
    return parts;
}

bool IsFileURL(const std::string& url)
{
    return url.size() >= 5 && UpperASCII(url.substr(0, 5)) == "FILE:";
}

std::string PathOf(const std::string& url)
{
    std::string path = Decode(Split(url).path);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool HasDirectoryPath(const std::string& url)
{
    const std::string path = Split(url).path;
    return !path.empty() && path.back() == '/';
}

std::string LastComponent(const std::string& url)
{
    std::string path = Split(url).path;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return Decode(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string DeletingLastComponent(const std::string& url)
{
    Parts parts = Split(url);
    std::string path = parts.path;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    // "/a/b/" has become "/a/b" and gives "/a/"; the root has become empty and gives "/" again.
    // The query and fragment are dropped.
    path = slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
    return parts.prefix + path;
}

std::string AppendingComponent(const std::string& url, const std::string& name, bool isFolder)
{
    Parts parts = Split(url);
    std::string path = parts.path;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += EncodeComponent(name);
    if (isFolder)
        path += '/';
    return parts.prefix + path + parts.suffix;
}

std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    // ".profile" and "name." have no extension, and "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return {};
    return name.substr(dot + 1);
}

std::string UpperASCII(std::string text)
{
    // The explicit range keeps the result independent of the locale and leaves UTF-8 bytes alone.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace FileURL
