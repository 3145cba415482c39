#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/SString.h"

/**
    The start-up check of the library database files in the "Libraries" folder: the working
    database "Local.twdb", the master database "Master.twdb" and the library enabler files
    (extension "twdb" or "sdx", any letter case, other base names). It only looks: it opens
    each file without following a link, needs a regular file, and judges from its owner and
    mode whether this user can read and write it. It never changes a mode and never asks for
    more rights.

    - Working or master database that is a link, not a regular file, or unreadable: fatal;
      except a working database that is not a regular file (a folder, say), which holds no
      catalogue: the library database keeps it aside and builds a new one.
    - Working or master database this user cannot write: a warning (the library cannot keep
      its catalogue or merge updates).
    - Working database missing: nothing to check. Master database missing: fatal, unless the
      folder holds library databases the catalogue can be built from (the library then
      rebuilds it and tells the user), or holds no database at all, neither working, master
      nor library database: that is an account without any music library yet (a first start),
      which starts on an empty catalogue (`noLibrary`).
    - Enabler file that is a link, not a regular file or unreadable: a warning.
    Every file that fails is reported with its path.
*/
class SLibraryDatabaseCheck
{
public:
    enum class Severity
    {
        ok,
        warning,
        fatal
    };

    enum class Problem
    {
        none,
        missing,
        link,
        notRegular,
        unreadable,
        notWritable
    };

    /** Whether a user can read and write a file, judged from its status. */
    struct Access
    {
        bool readable = false;
        bool writable = false;
    };

    struct FileReport
    {
        std::filesystem::path path;
        Problem problem = Problem::none;
        Severity severity = Severity::ok;
    };

    struct Outcome
    {
        Severity severity = Severity::ok;
        bool masterMissing = false;
        /** No database of any kind in the folder: no music library yet. */
        bool noLibrary = false;
        std::vector<FileReport> files;
    };

    /** What the owner and mode of the status allow the user with the groups (root may do all). */
    static Access Assess(const struct stat& status, uid_t user, const std::vector<gid_t>& groups);
    /** The effective user's groups. */
    static std::vector<gid_t> CurrentGroups();

    /** Opens the file without following links and judges it for this user; `needWrite` for databases. */
    static Problem Probe(const std::filesystem::path& file, bool needWrite);

    /** Checks the files of the libraries folder. */
    static Outcome Check(const std::filesystem::path& librariesFolder);

    /** The alert text of a fatal outcome: the missing master, or the files that failed. */
    static SString FatalText(const Outcome& outcome, const SString& product);
    /** The alert text of a warning outcome, naming the files. */
    static SString WarningText(const Outcome& outcome, const SString& product);
};
