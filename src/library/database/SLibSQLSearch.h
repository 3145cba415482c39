#pragma once

#include <list>

#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/SString.h"
#include "library/database/eQueryCueType.h"

/** The connectors of the text search's conditions: "OR" and "AND". */
extern const SString sTextOR;
extern const SString sTextAND;

/**
 * The music search's statements over a working library database: cue ids found by category
 * values, by text or by likeness to a cue, always within a scope (a list of
 * eQueryScopeValue). Each starts from the cues, joins the user's data and every library
 * holding the cue, keeps the cues the scope allows, adds its criteria and lists the cue ids
 * found. Every text from the user or from a selection is bound; the builders below append
 * "?" placeholders and the values they take, in order, to `values`. It only reads, through
 * the connection it is given, on that connection's thread.
 */
class SLibSQLSearch
{
public:
    explicit SLibSQLSearch(const SSQLDatabase& database) : m_Database(database) {}

    /**
     * The cues in scope that meet up to two criteria, each cue once, by title. Two keyword
     * criteria (or two composer criteria) must both hold on the same cue. A null first
     * value, or a type with no criterion, adds no condition.
     */
    long QueryCuesBy(std::list<long>& cues, const std::list<long>& scope, eQueryCueType type1,
                     const SString* value1a, const SString* value1b, eQueryCueType type2, const SString* value2a,
                     const SString* value2b) const;
    /**
     * The text search: the cues in scope one of whose columns (title, library, description,
     * keyword, contributor, notes) holds every word; when none does, those where any column
     * holds any word. "C1234" (or "Q1234") finds a cue by id, "I200-400" and "T95" search an
     * intensity or tempo range, "L77" the cues like cue 77.
     */
    long QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                           const SSQLCarryOn& carryOn = {}) const;
    /**
     * The first cues of the text search, up to the count, in the order it lists them (by
     * title, equal titles by id), walked from the title index so that they come before the
     * rest is known. `whole` tells whether they are all the search finds; a code finds all
     * at once. Interrupted through `carryOn`, it keeps the cues it found (not whole).
     */
    long QueryFirstCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                                size_t count, bool& whole, const SSQLCarryOn& carryOn = {}) const;
    /**
     * One pass of the text search with the connectors between columns and between words;
     * SQLITE_INTERRUPT, with no cues listed, once `carryOn` answers false.
     */
    long QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                           const SString& columnConnector, const SString& wordConnector,
                           const SSQLCarryOn& carryOn = {}) const;
    /**
     * The cues in scope sharing more than five keywords with the cue, the most shared first,
     * then by title; libraries under the licence code "KD", or none, are left out.
     */
    long QueryCuesLikeCue(std::list<long>& cues, const std::list<long>& scope, long cueId) const;
    /** Appends "column LIKE ?" for each word of the text, joined by the connectors. */
    void CompoundSearchStr(SString& condition, const SString& text, const SString& column,
                           const SString& columnConnector, const SString& wordConnector, SSQLValues& values) const;
    /** Appends the joins of user data, libraries and library ownership that every search needs. */
    bool AddJoinsToSearch(SString& statement, const std::list<long>& scope) const;
    /** Appends the scope's conditions (after " WHERE 1"). */
    void AddWheresToSearch(SString& statement, const std::list<long>& scope) const;
    /** Appends the condition of one criterion; `second` names the second copy of a link table. */
    void AddToQueryString(SString& statement, eQueryCueType type, const SString* value, const SString* value2,
                          bool second, SSQLValues& values) const;
    static bool IsValueInList(const std::list<long>& scope, eQueryScopeValue value);
    // ------------------------------------------------------------------------------------

private:
    const SSQLDatabase& m_Database;
};
