/*
 * Keeps a text file in one folder that records, for each package name, the digest of its bytes and
 * whether it may install code. Remember adds a record, Find answers only when a file's name and
 * present digest both match one, and Prune drops records whose file has gone. Nothing is cached:
 * each call reads the file afresh through Read, and changes go back whole through Write.
 */
#include "store/packages/SPlacedPackages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "foundation/files/SReplacementFile.h"
#include "foundation/text/FileText.h"
#include "store/update/SUpdateFileRules.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlacedPackagesHex = "0123456789abcdef";

/** A name as hexadecimal digits, so that no character of it can break a record's line. */
std::string PlacedPackagesToHex(const std::string& text)
{
    std::string hex;
    for (const char c : text)
    {
        // Without the cast, a UTF-8 byte above 0x7F could be negative and index outside the
        // digits. The name "a.b" becomes "612e62".
        const auto byte = static_cast<unsigned char>(c);
        hex += kPlacedPackagesHex[byte >> 4];
        hex += kPlacedPackagesHex[byte & 0x0F];
    }
    return hex;
}

bool PlacedPackagesFromHex(const std::string& hex, std::string& text)
{
    text.clear();
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const char* high = std::strchr(kPlacedPackagesHex, hex[i]);
        const char* low = std::strchr(kPlacedPackagesHex, hex[i + 1]);
        // strchr also finds the terminating zero of the digit string, so a zero character in the
        // input needs the extra tests. Capital digits are refused.
        if (high == nullptr || low == nullptr || *high == '\0' || *low == '\0')
            return false;
        text += static_cast<char>(((high - kPlacedPackagesHex) << 4) | (low - kPlacedPackagesHex));
    }
    return true;
}

} // namespace

// An invalid folder leaves the path empty; Read then gives no records and Write fails.
SPlacedPackages::SPlacedPackages(const SFileSpec& folder) : m_Folder(folder.IsValid() ? folder.GetNativePath() : std::string()) {}

std::string SPlacedPackages::RecordFile() const
{
    return m_Folder.empty() ? std::string() : (fs::path(m_Folder) / kFileName).string();
}

std::vector<SPlacedPackages::Record> SPlacedPackages::Read() const
{
    std::vector<Record> records;
    const std::string file = RecordFile();
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link under the record file's name is not
    // read.
    if (file.empty() || !fs::is_regular_file(fs::symlink_status(file, error)))
        return records;
    std::ifstream in(file);
    std::string line;
    // Each line: the digest, 1 or 0 for the trust, the name in hexadecimal.
    while (std::getline(in, line) && records.size() < 100000)
    {
        std::istringstream fields(line);
        Record record;
        std::string trust;
        std::string name;
        // A line that fails any test is skipped alone and the rest still load. "ab12 1 612e62"
        // gives digest "ab12", permission on and name "a.b".
        if (fields >> record.digest >> trust >> name && (trust == "0" || trust == "1") &&
            PlacedPackagesFromHex(name, record.name) && !record.name.empty())
        {
            record.mayInstallCode = trust == "1";
            records.push_back(std::move(record));
        }
    }
    return records;
}

bool SPlacedPackages::Write(const std::vector<Record>& records) const
{
    const std::string file = RecordFile();
    if (file.empty())
        return false;
    std::error_code error;
    // No records means no file; removing one that is already absent sets no error and so succeeds.
    if (records.empty())
    {
        fs::remove(file, error);
        return !error;
    }
    std::string text;
    for (const Record& record : records)
        text += record.digest + " " + (record.mayInstallCode ? "1" : "0") + " " + PlacedPackagesToHex(record.name) + "\n";
    const SFileSpec spec = SFileSpec::FromNativePath(file);
    if (SReplacementFile::WriteWholeFile(spec, text) != 0)
        return false;
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

bool SPlacedPackages::Remember(const SFileSpec& package, bool mayInstallCode) const
{
    return Remember(package, package.GetFileName(), mayInstallCode);
}

bool SPlacedPackages::Remember(const SFileSpec& content, const SString& name, bool mayInstallCode) const
{
    const std::string plainName = FileText::ToUTF8(name);
    const std::string digest = FileText::ToUTF8(SUpdateFileRules::Sha256OfFile(content));
    // A record names an entry directly in the folder, hence no slash. An empty digest is refused
    // because Find could never match it.
    if (m_Folder.empty() || plainName.empty() || plainName.find('/') != std::string::npos || digest.empty())
        return false;
    // Until the new file takes the name, the file that bears it keeps its own record.
    std::string current;
    std::error_code error;
    if (const fs::path named = fs::path(m_Folder) / plainName; fs::is_regular_file(fs::symlink_status(named, error)))
        current = FileText::ToUTF8(SUpdateFileRules::Sha256OfFile(SFileSpec::FromNativePath(named.string())));
    std::vector<Record> records = Read();
    // With digest A on disk and records A and B under this name, remembering C drops B, keeps A
    // and adds C. Remembering A again replaces its old record, so no pair of name and digest
    // occurs twice. With no such file on disk, all earlier records of the name go.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const Record& r) { return r.name == plainName && (r.digest != current || r.digest == digest); }),
                  records.end());
    records.push_back({plainName, digest, mayInstallCode});
    return Write(records);
}

bool SPlacedPackages::Find(const SFileSpec& package, bool& mayInstallCode) const
{
    const std::string name = FileText::ToUTF8(package.GetFileName());
    const std::vector<Record> records = Read();
    // The name is tested first so that a package without a record is not read through for its
    // digest.
    if (std::none_of(records.begin(), records.end(), [&](const Record& r) { return r.name == name; }))
        return false;
    const std::string digest = FileText::ToUTF8(SUpdateFileRules::Sha256OfFile(package));
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const Record& r) { return r.name == name && r.digest == digest; });
    // On false, mayInstallCode keeps the caller's value.
    if (digest.empty() || found == records.end())
        return false;
    mayInstallCode = found->mayInstallCode;
    return true;
}

void SPlacedPackages::Prune() const
{
    std::vector<Record> records = Read();
    const size_t before = records.size();
    std::error_code error;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const Record& r) { return !fs::exists(fs::symlink_status(fs::path(m_Folder) / r.name, error)); }),
                  records.end());
    // The file is rewritten only when a record went; losing the last one deletes it through Write.
    if (records.size() != before)
        Write(records);
}
