#include "library/database/SFileVersioner.h"

#include "foundation/sql/SSQLDatabase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/database/SMiscTable.h"

namespace {

/** A file without a "Version" element counts as this version. */
constexpr long kUnversionedXML = 10;

int Sign(double difference)
{
    return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

SString UpperExtension(const SFileSpec& file)
{
    SString extension = file.GetFileNameExtension();
    extension.MakeUpper();
    return extension;
}

} // namespace

int SFileVersioner::CompareVersions(const SFileSpec& a, const SFileSpec& b)
{
    const SString extension = UpperExtension(a);
    if (extension != UpperExtension(b))
        return 0;

    const bool aExists = a.Exists();
    const bool bExists = b.Exists();
    if (!aExists || !bExists)
        return aExists ? 1 : bExists ? -1 : 0;

    if (extension == FILETYPE_BLOCKING_FILE || extension == FILETYPE_SDX_ENABLER_FILE)
        return Sign(static_cast<double>(GetXMLVersion(a) - GetXMLVersion(b)));

    if (extension == FILETYPE_TWDB_ENABLER_FILE)
    {
        const SDateTime dateA = GetTWDBFileDate(a);
        const SDateTime dateB = GetTWDBFileDate(b);
        // A dated database is newer than one without a date, whatever the date (also one
        // before 2001, the time 0 of dates), so swapping the files always swaps the answer.
        if (!dateA.IsValid() || !dateB.IsValid())
            return dateA.IsValid() ? 1 : dateB.IsValid() ? -1 : 0;
        return Sign(dateA.GetDateTimeInSeconds() - dateB.GetDateTimeInSeconds());
    }
    return 0;
}

long SFileVersioner::GetXMLVersion(const SFileSpec& file)
{
    if (!file.Exists())
        return 0;
    SXMLDatabase document;
    if (!document.Open(&file))
        return 0;
    const SString version(u"//Version");
    return document.Exists(version) ? document.GetValueLong(version) : kUnversionedXML;
}

SDateTime SFileVersioner::GetTWDBFileDate(const SFileSpec& file)
{
    // A library's database from a disc or a shared folder is only read: SQLite must write
    // nothing into or beside it (on read-only media it takes no locks either).
    SSQLDatabase database;
    if (database.OpenReadOnly(file, file.IsLocked()) != 0)
        return SDateTime();
    return SMiscTable(database).GetFileDate();
}

long SFileVersioner::GetBinaryFileVersion(const SFileSpec&)
{
    return 0;
}
