#pragma once

#include "foundation/sql/SSQLTable.h"

// The per-user tables: they keep their rows when the catalogue is rebuilt.

/** `UserCueInfo`: the user's favourite flag, notes, ownership and local file of each cue. */
class SUserCueInfoTable : public SSQLTable
{
public:
    explicit SUserCueInfoTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    /** Adds `CueLicAgree` to a table of minor version 0 to 2; false and nothing for later ones. */
    bool ModifyTable(long minorVersion) const;
};

/**
 * `UserLibInfo`: the user's ownership of each library. Its create text also adds the trigger
 * on `Libs` that gives each new library a row here.
 */
class SUserLibInfoTable : public SSQLTable
{
public:
    explicit SUserLibInfoTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    /** Adds the `Libs` trigger again when it is missing (re-creating `Libs` drops it). */
    long CreateLibsTrigger() const;
};

/** `Locations`: the folders where library sound files lie; location 1 is built in. */
class SLocationsTable : public SSQLTable
{
public:
    explicit SLocationsTable(SSQLDatabase& database);
    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    /** Adds `Flags` to a table of structure 10 or older; false and nothing for later ones. */
    bool UpdateTable(long structure) const override;
    long CreateDefaultEntries() const override;
};
