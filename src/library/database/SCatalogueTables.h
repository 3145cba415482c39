#pragma once

#include "foundation/sql/SSQLTable.h"

// The catalogue tables: emptied and refilled from the library databases at every rebuild.
// Each class names its table, the columns that verify and copy it, the rows a valid table
// holds, its create statements and, where a library database needs it, its own copy rule.

/** `Cues`: one row per cue. Its create text also adds the trigger that gives each new cue a per-user row. */
class SCuesTable : public SSQLTable
{
public:
    explicit SCuesTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    long CopyTable(long version, eTablePriority priority) const override;
};

/** `Libs`: one row per library (album). */
class SLibsTable : public SSQLTable
{
public:
    explicit SLibsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    /** Older structures (1, 4 to 7) lack `Hidden`, `LicAgreePurchase` and, before 5, `ReleaseDate`. */
    long CopyTable(long version, eTablePriority priority) const override;
};

/** `Links`: which library holds which cue. */
class SLinksTable : public SSQLTable
{
public:
    explicit SLinksTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `Files`: the audio files of a cue. */
class SFilesTable : public SSQLTable
{
public:
    explicit SFilesTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    /** Copies from `OldFiles`, when the library carries it, and from `Files`, computing `FilenameLower`. */
    long CopyTable(long version, eTablePriority priority) const override;
    bool HasCopySource() const override;
};

/** `Words`: keywords. */
class SWordsTable : public SSQLTable
{
public:
    explicit SWordsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `WordLinks`: which cue carries which keyword. */
class SWordLinksTable : public SSQLTable
{
public:
    explicit SWordLinksTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `Contribs`: composers and publishers. */
class SContribsTable : public SSQLTable
{
public:
    explicit SContribsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `ContribLinks`: a contributor's part in a cue. */
class SContribLinksTable : public SSQLTable
{
public:
    explicit SContribLinksTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    /** Structures 1 and 4 have no `IsArranger`. */
    long CopyTable(long version, eTablePriority priority) const override;
};

/** `Purchase` and `Purchase2`: purchase options; both also take a library's `AppPurchase` rows. */
class SPurchaseTableBase : public SSQLTable
{
public:
    long CopyTable(long version, eTablePriority priority) const override;
    bool HasCopySource() const override;

protected:
    SPurchaseTableBase(SSQLDatabase& database, const SString& name);
};

class SPurchaseTable : public SPurchaseTableBase
{
public:
    explicit SPurchaseTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

class SPurchase2Table : public SPurchaseTableBase
{
public:
    explicit SPurchase2Table(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `PreviewSKUs`: the article code of each article's preview. */
class SPreviewSKUsTable : public SSQLTable
{
public:
    explicit SPreviewSKUsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};

/** `Groupings`: key and value pairs carried by library databases. */
class SGroupingsTable : public SSQLTable
{
public:
    explicit SGroupingsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
};
