#pragma once

#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/LibraryFixture.h"

namespace fixture {

/**
 * A working database holding a small catalogue made for the music search, its release dates
 * relative to the day the test runs:
 *
 *   library                        hidden  owned  licence  released
 *   1 Orchestral Colours           no      yes    RQ       15 days ago
 *   2 Urban Beats                  no      no     KD       2 months ago
 *   3 Secret Sessions              yes     no     RQ       5 months ago
 *   4 Hidden Treasures             yes     yes    RQ       10 months ago
 *   5 Sound Effects Vol 1          no      no     none     30 years ago
 *
 *   cue  title          kind        libraries  intensity  tempo  user
 *   101  Morning Light  multi-layer 1          300        95     owned (library 1), consumer
 *   102  Night Drive    single      2          700        120.6  favourite
 *   103  piano Etude    single      1, 3       450        60     owned (library 1)
 *   104  Hidden Gem     multi-layer 3          500        80     not found: hidden
 *   105  Secret Single  single      3          200        95.4   bought singly
 *   106  Owned Hidden   multi-layer 4          1000       0      owned (library 4), favourite
 *   107  Boom           effect      5          900        0      consumer
 *   108  Crash          effect      5          50         0
 *   109  Orphan         single      none       500        100    not found: no library
 *   110  Café Olé       single      2          600        140    notes
 *
 * Keywords: 1 Piano, 2 Strings, 4 Synth, 5 Drums (instruments), 3 Calm, 6 Dark, 7 Explosion
 * (styles), 8 C major (key), 9 Trailer (project), 10 Epic Series (series). Contributors: 1
 * Ann Lee and 2 Bob Stone (composers), 3 Music Co (publisher), 4 Zoë Ångström (composer).
 */
class SearchCatalogue : public testing::Test
{
protected:
    void SetUp() override;

    /**
     * Cues 120 to 126 in libraries 1, 2 and 5 sharing style keywords 11 to 18 with cue 120
     * ("Alpha Theme", all eight): 121 seven, 122 and 126 six, 123 five, 124 (licence KD) and
     * 125 (no licence) all eight.
     */
    void AddSimilarCues();
    void Run(const std::vector<std::string>& statements);

    TempFolder m_Folder;
    SLibSQLDatabase m_Database;
};

/** Makes `file` a working database holding the catalogue above, opened by `database`. */
void WriteSearchCatalogue(SLibSQLDatabase& database, const SFileSpec& file);

using Ids = std::list<long>;

/** The scope of every kind of cue, owned or not. */
inline const std::list<long> kEverything = {1, 2, 3, 4, 5};

} // namespace fixture
