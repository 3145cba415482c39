/*
 * Looks over the library folder at start-up and sorts what it finds into fatal problems, warnings
 * and the case of an account with no library yet. Check lists the folder and sends each file
 * through Probe, which opens it, takes its status and lets Assess judge the permission bits. The
 * results gather in one Outcome, whose severity is the worst one added. FatalText and WarningText
 * then turn that Outcome into alert text.
 */
#include "app/shell/start/SLibraryDatabaseCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace
{
std::string Lower(std::string text)
{
    // The parameter is unsigned because tolower is undefined for negative values, which bytes
    // above 0x7F can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* Reason(SLibraryDatabaseCheck::Problem problem)
{
    switch (problem)
    {
    case SLibraryDatabaseCheck::Problem::missing: return "missing";
    case SLibraryDatabaseCheck::Problem::link: return "a link, not the file itself";
    case SLibraryDatabaseCheck::Problem::notRegular: return "not a regular file";
    case SLibraryDatabaseCheck::Problem::unreadable: return "cannot be read";
    case SLibraryDatabaseCheck::Problem::notWritable: return "cannot be written";
    case SLibraryDatabaseCheck::Problem::none: break;
    }
    return "";
}

// Filtering by severity keeps mere warnings out of the fatal alert, and the other way round.
SString FileList(const SLibraryDatabaseCheck::Outcome& outcome, SLibraryDatabaseCheck::Severity severity)
{
    std::string list;
    for (const SLibraryDatabaseCheck::FileReport& file : outcome.files)
        if (file.severity == severity)
            list += file.path.string() + " (" + Reason(file.problem) + ")\n";
    return FromUtf8(list);
}
} // namespace

// Exactly one set of bits counts, as in the kernel's own check: owner, else group, else others.
// With mode 0640, a group member gets read without write. With mode 0040, the owner gets nothing
// even when also in the group.
SLibraryDatabaseCheck::Access SLibraryDatabaseCheck::Assess(const struct stat& status, uid_t user,
                                                            const std::vector<gid_t>& groups)
{
    if (user == 0)
        return {true, true};
    mode_t read = S_IROTH;
    mode_t write = S_IWOTH;
    if (status.st_uid == user)
    {
        read = S_IRUSR;
        write = S_IWUSR;
    }
    else if (std::find(groups.begin(), groups.end(), status.st_gid) != groups.end())
    {
        read = S_IRGRP;
        write = S_IWGRP;
    }
    return {(status.st_mode & read) != 0, (status.st_mode & write) != 0};
}

std::vector<gid_t> SLibraryDatabaseCheck::CurrentGroups()
{
    // The effective group is added by hand because POSIX does not promise that getgroups includes
    // it. A duplicate does no harm, as the list is only searched.
    std::vector<gid_t> groups{getegid()};
    // A size of zero only asks for the count. If either call fails, the effective group alone
    // remains.
    const int count = getgroups(0, nullptr);
    if (count > 0)
    {
        std::vector<gid_t> more(static_cast<std::size_t>(count));
        const int filled = getgroups(count, more.data());
        if (filled > 0)
            groups.insert(groups.end(), more.begin(), more.begin() + filled);
    }
    return groups;
}

SLibraryDatabaseCheck::Problem SLibraryDatabaseCheck::Probe(const fs::path& file, bool needWrite)
{
    // O_NONBLOCK: a fifo put in the file's place must not hold the start-up.
    const int descriptor = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        if (errno == ENOENT)
            return Problem::missing;
        // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link.
        if (errno == ELOOP)
            return Problem::link;
        return Problem::unreadable;
    }
    struct stat status{};
    // Taking the status from the descriptor judges the very file that was opened, even if the name
    // is given to another meanwhile.
    const bool statted = fstat(descriptor, &status) == 0;
    close(descriptor);
    if (!statted)
        return Problem::unreadable;
    // A folder opens without error for reading, so it is caught here and not by the open.
    if (!S_ISREG(status.st_mode))
        return Problem::notRegular;
    const Access access = Assess(status, geteuid(), CurrentGroups());
    if (!access.readable)
        return Problem::unreadable;
    if (needWrite && !access.writable)
        return Problem::notWritable;
    return Problem::none;
}

SLibraryDatabaseCheck::Outcome SLibraryDatabaseCheck::Check(const fs::path& librariesFolder)
{
    Outcome outcome;
    auto add = [&outcome](const fs::path& path, Problem problem, Severity severity) {
        outcome.files.push_back({path, problem, severity});
        // Relies on the enumerators standing in rising order: ok, warning, fatal.
        if (severity > outcome.severity)
            outcome.severity = severity;
    };
    auto database = [&](const fs::path& path) {
        const Problem problem = Probe(path, true);
        if (problem == Problem::notWritable)
            add(path, problem, Severity::warning);
        else if (problem != Problem::none)
            add(path, problem, Severity::fatal);
    };

    // A folder (or another kind of non-file) where the working database belongs holds no
    // catalogue: the library database keeps it aside and builds a new one, so it does not
    // stop the start.
    const fs::path local = librariesFolder / "Local.twdb";
    // This first probe only sorts out a missing or non-regular file; database() probes again with
    // the write test and reports.
    const Problem localProblem = Probe(local, false);
    const bool localMissing = localProblem == Problem::missing;
    if (!localMissing && localProblem != Problem::notRegular)
        database(local);

    // The enabler files: every other library database directly in the folder.
    bool libraryDatabases = false;
    std::error_code error;
    std::vector<fs::path> enablers;
    // With the error code, a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(librariesFolder, error), end; !error && it != end; it.increment(error))
    {
        const fs::path path = it->path();
        const std::string extension = Lower(path.extension().string());
        const std::string stem = Lower(path.stem().string());
        // Case is ignored: "Drums.TWDB" is taken as an enabler. The stems "master" and "local" are
        // left out with either extension.
        if ((extension != ".twdb" && extension != ".sdx") || stem == "master" || stem == "local")
            continue;
        enablers.push_back(path);
        // Only a "twdb" file counts as a source to rebuild the master from; an "sdx" file alone
        // does not.
        if (extension == ".twdb")
            libraryDatabases = true;
    }
    // Directory order is unspecified; sorting keeps the order of the reports steady.
    std::sort(enablers.begin(), enablers.end());

    const fs::path master = librariesFolder / "Master.twdb";
    const Problem masterProblem = Probe(master, false);
    if (masterProblem == Problem::missing)
    {
        // With the master missing, an empty folder means no library yet. "Local.twdb" or an "sdx"
        // file alone makes it fatal. "Drums.twdb" makes it neither, and the start goes on without
        // a report.
        if (!libraryDatabases && localMissing && enablers.empty())
            outcome.noLibrary = true;
        else if (!libraryDatabases)
        {
            outcome.masterMissing = true;
            add(master, Problem::missing, Severity::fatal);
        }
    }
    else
        database(master);

    for (const fs::path& enabler : enablers)
    {
        const Problem problem = Probe(enabler, false);
        // An enabler that vanished after the listing is passed over.
        if (problem != Problem::none && problem != Problem::missing)
            add(enabler, problem, Severity::warning);
    }
    return outcome;
}

SString SLibraryDatabaseCheck::FatalText(const Outcome& outcome, const SString& product)
{
    // A missing master takes precedence: other fatal files are in the Outcome but not named in
    // this text.
    if (outcome.masterMissing)
        return SString(u"Sorry, the program can't find the file: \"Master.twdb\"\n") + product +
               SString(u" will now close.");
    return SString(u"Sorry, the permission settings for the following files are inadequate:\n") +
           FileList(outcome, Severity::fatal) + SString(u"\n") + product + SString(u" will now close.");
}

SString SLibraryDatabaseCheck::WarningText(const Outcome& outcome, const SString& product)
{
    return SString(u"Sorry, one or more supporting databases have incorrect permissions.  ") + product +
           SString(u" may have problems performing updates or adding albums.\n\n") +
           FileList(outcome, Severity::warning);
}
