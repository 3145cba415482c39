#pragma once
// A small synthetic catalogue and library folder tree for the library manager's tests, and
// the environment they run in (their own common folder, preferences and string database).

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "library/LibraryFixture.h"
#include "library/records/SCueInfo.h"

namespace fixture {

/**
 * The catalogue, merged from one library database "Catalogue.twdb":
 * - libraries 1 "Alpha Strings" (visible, disc "ALPHA_DISC", codes KD / RQ), 2 "Beta Vault"
 *   (hidden, code HB) and 3 "Gamma Effects" (sound effects, code FX);
 * - music cues 101 "Morning Light" (multi-layer, 120 BPM, intensity 300, library 1),
 *   102 "Night Drive" (90 to 96 BPM, intensity 700, libraries 1 and 2), 103 "Slow Rain"
 *   (60 BPM, intensity 450, hidden library 2 only), 104 "Take.Two" (a file name with two
 *   points, 100 BPM, library 1); sound effects 201 "Door Slam" and 202 "Glass Break"
 *   (no tempo, library 3);
 * - words of every type, composers with and without shares, a publisher, an arranger;
 * - main files (named without extension, as the catalogue stores them) and two layer files
 *   of cue 101; purchase options of cue 102, library 1 and library 3; licence texts and links.
 */
struct SyntheticCatalogue
{
    static void Write(const fs::path& file);
};

/**
 * The test's own environment: a temporary root holding the common folder (TW_COMMON_FOLDER),
 * the user's preferences and data (XDG folders, HOME), the standard folders created, the
 * string database open in English, and no library manager. The variables and singletons are
 * restored when it ends.
 */
class LibraryEnvironment
{
public:
    LibraryEnvironment();
    ~LibraryEnvironment();

    const fs::path& Root() const { return m_Folder.Path(); }
    fs::path Common() const { return Root() / "common"; }
    fs::path Libraries() const { return Common() / "Libraries"; }

    /** Writes a file (its folders made), returning its path. */
    fs::path Write(const fs::path& file, const std::string& content) const;

private:
    void Set(const std::string& name, const std::string& value);
    static void ResetSingletons();

    TempFolder m_Folder;
    std::map<std::string, std::optional<std::string>> m_Saved;
};

/** A library sound file's content: "SDTW" where a WAVE file has "RIFF". */
std::string LibrarySoundContent();

/**
 * The library folder tree on top of the environment's common folder:
 * - the common folder's "Sound Files": "Morning Light.sds", its two layers, and "Take~<tag>.Two.sds"
 *   (cue 104 tagged: bought singly);
 * - a shared (new-style) location "shared" with "Sound Files/Night Drive~<tag>.SDS" (cue 102,
 *   tagged), a plain WAVE file "Stray.wav" and "Libraries", "Encoding" folders;
 * - an old-style location "oldstyle" holding "Door Slam.sds" and "Glass Break.wav" whose
 *   content begins with "SDTW", and "Not A Cue.sds";
 * The shared and old-style locations are recorded as locations 2 and 3, online and writable.
 */
struct SyntheticTree
{
    explicit SyntheticTree(const LibraryEnvironment& environment);

    fs::path shared;
    fs::path oldStyle;
};

/** A test with its own environment and the synthetic catalogue opened by the library manager. */
class CatalogueTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** A cue record read by id (id 0 when there is none). */
    static SCueInfo Cue(long cueId);

    std::unique_ptr<LibraryEnvironment> m_Environment;
};

} // namespace fixture
