/*
 * Keeps the store's cookies as tab-separated lines of one text file and changes them line by line.
 * ReadJar, WriteJar, MergeJar and DeleteLoginCookie take one process-wide mutex, and the two
 * helpers ending in Locked expect it to be held already. MergeJar and DeleteLoginCookie hold it
 * from reading to writing, so another thread's change cannot fall between the two and be lost.
 * AttachJar only hands over the path and the host name and takes no lock.
 */
#include "store/transport/SBrowserCookie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "foundation/jobs/SFileDownloader.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/transport/SStoreHost.h"

namespace
{
// The store window's page relay loads pages on threads of its own: one jar access at a time.
std::mutex& JarMutex()
{
    // Made on first use, which C++ guards against threads arriving together. The mutex is not
    // recursive: a method that holds it must call the Locked helpers, since ReadJar or WriteJar
    // would lock it a second time.
    static std::mutex mutex;
    return mutex;
}

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which bytes from 0x80 up are
    // where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    // An empty field between two tabs is kept, so later fields stay at their positions: "a", tab,
    // tab, "b" gives three fields.
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}
} // namespace

std::filesystem::path SBrowserCookie::JarFile()
{
    return std::filesystem::path(SLocation::Get()->GetFolder(eCommonFolder).GetNativePath()) / "store-cookies.txt";
}

namespace
{
// The jar's cookie lines; the caller holds the jar's lock.
std::vector<std::string> ReadJarLocked()
{
    std::vector<std::string> lines;
    std::ifstream in(SBrowserCookie::JarFile());
    std::string line;
    while (std::getline(in, line))
    {
        // "#HttpOnly_" lines are cookies; other "#" lines are comments.
        if (line.empty() || (line[0] == '#' && line.rfind("#HttpOnly_", 0) != 0))
            continue;
        lines.push_back(line);
    }
    return lines;
}

// Replaces the jar through a 0600 temporary file; the caller holds the jar's lock.
bool WriteJarLocked(const std::vector<std::string>& lines)
{
    const std::filesystem::path jar = SBrowserCookie::JarFile();
    std::error_code error;
    // The result is not checked here: if the folder is still missing, the open below fails and the
    // method returns false.
    std::filesystem::create_directories(jar.parent_path(), error);
    // The temporary file lies in the jar's own folder, so the rename stays within one file system
    // and swaps the file in one step.
    const std::filesystem::path temporary = jar.string() + ".new";
    // O_NOFOLLOW refuses a symbolic link at the temporary name, and O_TRUNC drops what an
    // interrupted write left there.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::string text = "# Netscape HTTP Cookie File\n";
    for (const std::string& line : lines)
        text += line + "\n";
    // The mode given to open counts only for a file it creates; a leftover temporary file would
    // keep its old mode without this.
    bool written = ::fchmod(fd, 0600) == 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a result
    // of zero or less ends it as a failure.
    for (size_t done = 0; written && done < text.size();)
    {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    // close stands first so that the descriptor is closed even after a failed write. An error from
    // close counts as a failed write too.
    written = ::close(fd) == 0 && written;
    if (written)
        std::filesystem::rename(temporary, jar, error);
    if (!written || error)
    {
        // The old jar is still in place here, because only a fully written file is renamed over
        // it.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
} // namespace

std::vector<std::string> SBrowserCookie::ReadJar()
{
    const std::lock_guard<std::mutex> lock(JarMutex());
    return ReadJarLocked();
}

bool SBrowserCookie::WriteJar(const std::vector<std::string>& lines)
{
    const std::lock_guard<std::mutex> lock(JarMutex());
    return WriteJarLocked(lines);
}

std::string SBrowserCookie::CookieKey(const std::string& line)
{
    const std::vector<std::string> fields = Fields(line);
    // A jar line has seven fields, with the domain at 0, the path at 2 and the name at 5. Fewer
    // give an empty key, which MergeJar takes as "no cookie".
    if (fields.size() < 7)
        return std::string();
    std::string domain = Lower(fields[0]);
    // Lower-casing came first, so the prefix is compared in lower case; it is 10 characters long.
    // A leading dot of the domain stays in the key.
    if (domain.rfind("#httponly_", 0) == 0)
        domain.erase(0, 10);
    return domain + '\t' + fields[2] + '\t' + fields[5];
}

// Compares the two lists first, without the lock, then applies the differences to the jar as it is
// now. Example: before has a=1 and b=2, after has a=1 and c=3, so c is set and b removed. If the
// jar meanwhile holds a=9, b=2 and d=4, it becomes a=9, d=4, c=3.
bool SBrowserCookie::MergeJar(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    // What this request changed: cookies set anew or differently, and cookies it lost.
    std::map<std::string, std::string> beforeByKey;
    for (const std::string& line : before)
        if (const std::string key = CookieKey(line); !key.empty())
            beforeByKey[key] = line;
    std::map<std::string, std::string> set;
    std::set<std::string> kept;
    for (const std::string& line : after)
    {
        const std::string key = CookieKey(line);
        if (key.empty())
            continue;
        kept.insert(key);
        const auto found = beforeByKey.find(key);
        // Whole lines are compared, so a new expiry time counts as a change just as a new value
        // does.
        if (found == beforeByKey.end() || found->second != line)
            set[key] = line;
    }
    std::set<std::string> removed;
    for (const auto& [key, line] : beforeByKey)
        if (kept.count(key) == 0)
            removed.insert(key);
    // Nothing changed counts as success, and the file is not rewritten.
    if (set.empty() && removed.empty())
        return true;

    const std::lock_guard<std::mutex> lock(JarMutex());
    std::vector<std::string> lines;
    for (const std::string& line : ReadJarLocked())
    {
        const std::string key = CookieKey(line);
        if (removed.count(key) != 0)
            continue;
        if (const auto changed = set.find(key); changed != set.end())
        {
            lines.push_back(changed->second);
            // What is left in the set after this loop is what the jar does not hold yet.
            set.erase(changed);
        }
        else
            lines.push_back(line);
    }
    // Walking the list instead of the map appends new cookies in the order the request listed
    // them; erasing each one keeps it from being added twice.
    for (const std::string& line : after)
        if (const auto added = set.find(CookieKey(line)); added != set.end())
        {
            lines.push_back(added->second);
            set.erase(added);
        }
    return WriteJarLocked(lines);
}

bool SBrowserCookie::IsLoginCookieLine(const std::string& line)
{
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() < 7 || fields[5] != SPurchaseBrowserBase::kCookieName)
        return false;
    std::string domain = Lower(fields[0]);
    if (domain.rfind("#httponly_", 0) == 0)
        domain.erase(0, 10);
    // One leading dot is dropped, so ".shop.test" matches the host "shop.test", while a cookie of
    // ".test" does not.
    if (!domain.empty() && domain[0] == '.')
        domain.erase(0, 1);
    const std::string host = SStoreHost::NameOfHost(SLocation::Get()->GetWebHost());
    // Without a usable configured host no line matches, not even one with an empty domain.
    return !host.empty() && domain == host;
}

bool SBrowserCookie::IsCookiePresent()
{
    const std::vector<std::string> lines = ReadJar();
    return std::any_of(lines.begin(), lines.end(), IsLoginCookieLine);
}

void SBrowserCookie::DeleteLoginCookie()
{
    const std::lock_guard<std::mutex> lock(JarMutex());
    std::vector<std::string> lines = ReadJarLocked();
    const auto end = std::remove_if(lines.begin(), lines.end(), IsLoginCookieLine);
    // With no login cookie in the jar the file is left untouched.
    if (end == lines.end())
        return;
    lines.erase(end, lines.end());
    WriteJarLocked(lines);
}

void SBrowserCookie::AttachJar(SFileDownloader& downloader)
{
    downloader.SetCookieJar(JarFile(), SStoreHost::NameOfHost(SLocation::Get()->GetWebHost()));
}
