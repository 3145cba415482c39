/*
 * Builds a library database file from fixed word lists and a random generator with a fixed seed.
 * Rows pass through SRowWriter, which turns them into SQL literals and sends them as multi-row
 * INSERTs, all inside one transaction. Words, contributors and libraries come first, because the
 * cues are then tied to them by the ids handed out there. The writers for cues and links stay open
 * together during the cue loop and must be flushed before the user's marks are set and the
 * database is closed.
 */
#include "SearchCatalogue.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "library/database/SLibSQLDatabase.h"

namespace {

const std::vector<std::string> kInstruments = {
    "Piano", "Strings", "Cello", "Violin", "Viola", "Double Bass", "Acoustic Guitar", "Electric Guitar",
    "Bass Guitar", "Drums", "Percussion", "Timpani", "Synth", "Synth Pad", "Organ", "Harp", "Flute", "Clarinet",
    "Oboe", "Bassoon", "French Horn", "Trumpet", "Trombone", "Tuba", "Saxophone", "Choir", "Female Vocal",
    "Male Vocal", "Glockenspiel", "Celesta", "Marimba", "Vibraphone", "Banjo", "Mandolin", "Ukulele", "Accordion",
    "Harmonica", "Sitar", "Taiko", "Hand Claps", "Brass Section", "Woodwinds", "Electric Piano", "Rhodes",
    "Hammond", "Bells", "Whistle", "Kalimba", "Duduk", "Erhu",
};

const std::vector<std::string> kStyles = {
    "Cinematic", "Orchestral", "Ambient", "Electronic", "Rock", "Pop", "Hip Hop", "Jazz", "Blues", "Country",
    "Folk", "Classical", "Minimal", "Trailer", "Epic", "Chillout", "Lounge", "Funk", "Soul", "Reggae", "Latin",
    "World", "Celtic", "Indie", "Post Rock", "Drum and Bass", "Dubstep", "House", "Techno", "Trance", "Downtempo",
    "Lo Fi", "Synthwave", "Industrial", "Metal", "Punk", "Gospel", "Bluegrass", "Tango", "Bossa Nova", "Swing",
    "Big Band", "Noir", "Western", "Children", "Comedy", "Documentary", "Corporate", "Sports", "News",
};

// Stored with the same type as the styles. "Epic" stands in both lists and so gets two ids, 65 as
// a style and 137 here.
const std::vector<std::string> kMoods = {
    "Dark", "Bright", "Uplifting", "Sad", "Tense", "Suspense", "Hopeful", "Romantic", "Playful", "Quirky",
    "Aggressive", "Calm", "Peaceful", "Mysterious", "Heroic", "Triumphant", "Melancholy", "Nostalgic", "Dreamy",
    "Energetic", "Driving", "Relaxed", "Sinister", "Eerie", "Warm", "Cold", "Majestic", "Intimate", "Reflective",
    "Happy", "Joyful", "Angry", "Anxious", "Confident", "Determined", "Emotional", "Epic", "Festive", "Gentle",
    "Inspiring", "Light", "Lonely", "Magical", "Ominous", "Powerful", "Serious", "Sentimental", "Spooky",
    "Tender", "Urgent",
};

const std::vector<std::string> kKeys = {"C major", "C minor", "D major", "D minor", "E major", "E minor",
                                        "F major", "F minor", "G major", "G minor", "A major", "A minor",
                                        "B flat major", "B flat minor", "E flat major", "E flat minor"};

const std::vector<std::string> kProjects = {"Film", "Television", "Advertising", "Games", "Web Video",
                                            "Podcast", "Corporate Video", "Wedding", "Trailer", "Radio"};

const std::vector<std::string> kTitleWords = {
    "Morning", "Night", "Light", "Shadow", "River", "Mountain", "Ocean", "City", "Dream", "Fire", "Ice", "Storm",
    "Rain", "Sun", "Moon", "Star", "Heart", "Road", "Journey", "Home", "Echo", "Silence", "Thunder", "Wind",
    "Forest", "Garden", "Harbour", "Horizon", "Midnight", "Dawn", "Dusk", "Summer", "Winter", "Autumn", "Spring",
    "Rising", "Falling", "Lost", "Found", "Golden", "Silver", "Crimson", "Blue", "Electric", "Quiet", "Wild",
    "Broken", "Endless", "Hidden", "Distant", "Secret", "Final", "First", "Last", "Open", "Empty", "Velvet",
    "Glass", "Paper", "Iron", "Stone", "Neon", "Desert", "Valley", "Island", "Bridge", "Tower", "Empire",
    "Kingdom", "Legend", "Memory", "Promise", "Shelter", "Signal", "Voyage", "Wanderer", "Chase", "Escape",
    "Pulse", "Rhythm", "Motion", "Drift", "Glow", "Spark", "Ember", "Tide", "Wave", "Current", "Circuit",
    "Engine", "Machine", "Velocity", "Gravity", "Orbit", "Comet", "Nebula", "Galaxy", "Frontier",
};

const std::vector<std::string> kDescriptionWords = {
    "with", "and", "a", "the", "of", "over", "building", "soaring", "gentle", "driving", "pulsing",
    "melody", "theme", "groove", "rhythm", "textures", "layers", "arpeggios", "chords", "hits", "swells",
    "builds", "to", "climax", "ending", "intro", "bridge", "sparse", "lush", "warm", "cold", "bright", "dark",
    "epic", "intimate", "hopeful", "tense", "playful", "strings", "piano", "guitar", "drums", "synth", "brass",
    "choir", "percussion", "bass", "pads", "bells", "flute", "solo", "ensemble", "orchestra", "band", "beat",
    "slow", "fast", "steady", "rising", "falling", "emotional", "cinematic", "modern", "vintage", "retro",
    "acoustic", "electronic", "organic", "ambient", "atmospheric", "uplifting", "dramatic", "mysterious",
};

const std::vector<std::string> kFirstNames = {
    "Anna", "Ben", "Clara", "David", "Elena", "Felix", "Grace", "Henry", "Isla", "Jack", "Karin", "Leo", "Maria",
    "Noah", "Olivia", "Paul", "Quinn", "Rosa", "Sam", "Tara", "Uma", "Victor", "Wendy", "Xavier", "Yara", "Zoe",
    "Adam", "Beth", "Carl", "Diana", "Erik", "Fiona", "George", "Hannah", "Ivan", "Julia", "Kevin", "Laura",
    "Martin", "Nina", "Oscar", "Petra", "Ralph", "Sofia", "Tom", "Ursula", "Vera", "Walter", "Yusuf", "Zara",
};

const std::vector<std::string> kLastNames = {
    "Smith", "Jones", "Brown", "Taylor", "Wilson", "Davies", "Evans", "Thomas", "Johnson", "Roberts", "Walker",
    "Wright", "Robinson", "Thompson", "White", "Hughes", "Edwards", "Green", "Hall", "Wood", "Harris", "Lewis",
    "Martin", "Jackson", "Clarke", "Clark", "Turner", "Hill", "Scott", "Cooper", "Morris", "Ward", "Moore",
    "King", "Watson", "Baker", "Harrison", "Morgan", "Patel", "Young", "Allen", "Mitchell", "James", "Anderson",
    "Phillips", "Lee", "Bell", "Parker", "Davis", "Miller", "Novak", "Fischer", "Weber", "Schneider", "Rossi",
    "Russo", "Ferrari", "Garcia", "Martinez", "Lopez", "Silva", "Santos", "Larsen", "Nielsen", "Berg", "Dubois",
    "Moreau", "Laurent", "Kowalski", "Nowak", "Tanaka", "Sato", "Kim", "Park", "Chen", "Wang", "Singh", "Khan",
};

// Each position is drawn equally often, so the repeats are weights: "RQ" comes up three times in
// five, the other two once in five each.
const std::vector<std::string> kLicences = {"RQ", "KD", "9Ember", "RQ", "RQ"};

/** An SQL expression written into a row as it is. */
struct SRaw
{
    std::string sql;
};

void Put(std::string& row, long value)
{
    row += std::to_string(value);
}

// Writes an SQL string literal. A quote inside the text is doubled, since a single one would end
// the literal: O'Neill becomes 'O''Neill'.
void Put(std::string& row, const std::string& text)
{
    row += '\'';
    for (const char c : text)
    {
        if (c == '\'')
            row += '\'';
        row += c;
    }
    row += '\'';
}

// Nothing is quoted or escaped here, so the text has to be a complete expression that fits between
// two commas of a VALUES row.
void Put(std::string& row, const SRaw& raw)
{
    row += raw.sql;
}

/** Runs a long INSERT built from rows of literal values, in chunks. */
class SRowWriter
{
public:
    // The database is kept by reference and must outlive the writer. The head ends with the column
    // list, and each Add must give as many values in the same order.
    SRowWriter(const SLibSQLDatabase& database, std::string head) : m_Database(database), m_Head(std::move(head)) {}
    ~SRowWriter() { Flush(); }

    /** One row: numbers as they are, texts quoted, raw expressions as written. */
    template <typename... Values>
    void Add(const Values&... values)
    {
        // The first row of a chunk opens the list and later ones add a comma: Add(1, "Oak") and
        // Add(2, "Elm") leave (1,'Oak'),(2,'Elm') in m_Rows. The fold below runs strictly from
        // left to right, so the values keep the order of the arguments.
        m_Rows += m_Count++ == 0 ? " (" : ",(";
        bool first = true;
        ((m_Rows += first ? "" : ",", first = false, Put(m_Rows, values)), ...);
        m_Rows += ")";
        // Bounds the length of one statement: 1201 rows go out as 500, 500 and 201, the last by a
        // later Flush.
        if (m_Count == 500)
            Flush();
    }
    void Flush()
    {
        // VALUES without a row is not valid SQL. The test also lets the destructor follow an
        // explicit Flush without sending anything.
        if (m_Count == 0)
            return;
        std::string sql = m_Head;
        sql += " VALUES";
        sql += m_Rows;
        if (m_Database.ExecuteCallback(sql.c_str()) != 0)
            throw std::runtime_error("insert failed: " + m_Head);
        m_Rows.clear();
        m_Count = 0;
    }

private:
    const SLibSQLDatabase& m_Database;
    std::string m_Head;
    std::string m_Rows;
    int m_Count = 0;
};

} // namespace

// Fills the tables in the order in which their ids are needed. A file that cannot be created or a
// failed row insert ends in an exception, so no facts are returned for it.
SearchCatalogueFacts MakeSearchCatalogue(const std::string& path, long cueCount, long libraryCount)
{
    // With no library, the range between(1, libraries) would be inverted and the modulo in the cue
    // loop would divide by zero.
    if (cueCount < 1 || libraryCount < 1)
        throw std::invalid_argument("a catalogue needs at least one cue and one library");
    // Every random choice below comes from this one generator, so adding, removing or moving a
    // single draw changes the values drawn after it and gives a different catalogue.
    std::mt19937 random(20240611);
    const auto pick = [&](const std::vector<std::string>& words) -> const std::string& {
        return words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(random)];
    };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&](long low, long high) { return std::uniform_int_distribution<long>(low, high)(random); };
    const auto pickId = [&](const std::vector<long>& ids) {
        return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
    };

    SLibSQLDatabase database;
    SFileSpec file;
    file.SetPath(FromUtf8(path));
    if (database.Create(file, true) != 0 || !database.CreateTables())
        throw std::runtime_error("cannot create " + path);
    // Without a rollback journal and without waiting for the disk the inserts run faster, but a
    // crash midway can leave a broken file. SQLite does not change these settings inside a
    // transaction, so they come before it.
    database.ExecuteCallback("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    database.BeginTransaction();

    SearchCatalogueFacts facts;
    facts.cues = cueCount;

    // Keywords: instruments, styles, moods (as styles), keys, series and project types.
    std::vector<long> instruments, styles, moods, keys, series, projects;
    {
        SRowWriter words(database, "INSERT INTO Words(WordID,Word,Type)");
        // Ids run on through all the lists, so each list owns one unbroken range: instruments 1 to
        // 50, styles 51 to 100, moods 101 to 150. The two ids for the facts are found by text and
        // stay 0 if the word leaves its list.
        long id = 0;
        const auto add = [&](const std::vector<std::string>& list, const std::string& type, std::vector<long>& ids) {
            for (const std::string& word : list)
            {
                words.Add(++id, word, type);
                ids.push_back(id);
                if (word == "Piano")
                    facts.instrumentWordId = id;
                if (word == "Cinematic")
                    facts.styleWordId = id;
            }
        };
        add(kInstruments, "Instrument", instruments);
        add(kStyles, "Style", styles);
        add(kMoods, "Style", moods);
        add(kKeys, "KeyMajor", keys);
        std::vector<std::string> seriesNames;
        for (int i = 1; i <= 40; ++i)
            seriesNames.push_back(pick(kTitleWords) + " Series " + std::to_string(i));
        add(seriesNames, "Series", series);
        add(kProjects, "Project", projects);
        facts.words = id;
    }

    // Contributors: composers and publishers.
    const long composers = 2500;
    const long publishers = 300;
    {
        SRowWriter contribs(database, "INSERT INTO Contribs(ContribID,FirstName,LastName,Type)");
        for (long id = 1; id <= composers; ++id)
        {
            // Drawn in separate statements, because the order in which function arguments are
            // evaluated is not fixed and the two draws could swap between compilers.
            const std::string first = pick(kFirstNames);
            const std::string last = pick(kLastNames);
            contribs.Add(id, first, last, std::string("Composer"));
        }
        for (long id = composers + 1; id <= composers + publishers; ++id)
            contribs.Add(id, std::string(), pick(kLastNames) + " Music Publishing", std::string("Publisher"));
        facts.contributors = composers + publishers;
    }

    // Libraries, released over ten years up to today.
    const long libraries = libraryCount;
    facts.libraries = libraries;
    {
        SRowWriter libs(database, "INSERT INTO Libs(LibID,LibName,Description,Company,VolName,IsMLM,"
                                  "BlockingFilename,LicAgree,Hidden,ReleaseDate)");
        for (long id = 1; id <= libraries; ++id)
        {
            std::string name = pick(kStyles);
            name += " " + pick(kTitleWords);
            name += " Vol " + std::to_string(between(1, 9));
            const std::string licence = pick(kLicences);
            const long hidden = chance(0.05) ? 1 : 0;
            // Written raw so that SQLite evaluates the function; quoted, it would be stored as
            // text. A draw of 30 gives date('now','-30 days'), counted back from the day of the
            // run.
            SRaw released{"date('now','-"};
            released.sql += std::to_string(between(0, 3650));
            released.sql += " days')";
            libs.Add(id, name, "A collection of " + name, std::string("Tunewright Music"), "TW" + std::to_string(id),
                     id % 3 == 0 ? 1L : 0L, "lib" + std::to_string(id), licence, hidden, released);
        }
    }

    // The writers fill at different speeds. A cue adds 9 to 23 word links, so their first chunk of
    // 500 goes out after 22 to 56 cues, while the cue rows wait for cue 500: links can reach the
    // database before the cue they name.
    SRowWriter cues(database, "INSERT INTO Cues(CueID,CueName,Type,Description,Description2,Company,Tempo,Tempo2,"
                              "Intensity,IsMLM,IsConsumer)");
    // Draws can repeat a pair for the same cue. OR IGNORE skips a row that breaks a uniqueness
    // rule of the table, where a plain INSERT would fail the whole chunk.
    SRowWriter links(database, "INSERT OR IGNORE INTO Links(LinkCueID,LinkLibID)");
    SRowWriter wordLinks(database, "INSERT OR IGNORE INTO WordLinks(LinkCueID,LinkWordID)");
    SRowWriter contribLinks(database,
                            "INSERT OR IGNORE INTO ContribLinks(LinkCueID,LinkContribID,Afil,Percent,IsArranger)");
    for (long id = 1; id <= cueCount; ++id)
    {
        // An effect gets tempo 0 and is never multi-layer. Both choices skip their draw for an
        // effect, so this result also shifts the draws that follow.
        const bool effect = chance(0.12);
        std::string title = pick(kTitleWords);
        title += " " + pick(kTitleWords);
        if (chance(0.3))
            title = pick(kTitleWords) + " " + title;
        std::string description;
        for (long w = between(10, 25); w > 0; --w)
            description += (description.empty() ? "" : " ") + pick(kDescriptionWords);
        const long tempo = effect ? 0 : between(50, 190);
        const long intensity = between(1, 1000);
        const long multiLayer = !effect && chance(0.4) ? 1 : 0;
        const long consumer = chance(0.3) ? 1 : 0;
        cues.Add(id, title, std::string(effect ? "SFX" : "Music"), description, "Shown: " + description,
                 std::string("Tunewright Music"), tempo, tempo, intensity, multiLayer, consumer);

        // Multiplying by a prime scatters neighbouring cues yet fills the libraries evenly. With
        // 400 libraries, cues 1, 2 and 3 go to 320, 239 and 158, and each run of 400 cues meets
        // every library once. This holds while the number of libraries is not a multiple of 7919.
        const long library = (id * 7919) % libraries + 1;
        links.Add(id, library);
        if (chance(0.05))
            links.Add(id, between(1, libraries));

        const auto link = [&](long word) { wordLinks.Add(id, word); };
        for (long n = between(1, 3); n > 0; --n)
            link(pickId(instruments));
        for (long n = between(1, 3); n > 0; --n)
            link(pickId(styles));
        for (long n = between(4, 10); n > 0; --n)
            link(pickId(moods));
        link(pickId(keys));
        // The series follows the main library instead of a draw, so cues with the same main
        // library share it. With 40 series, libraries 1 and 41 both get the first one.
        link(series[(library - 1) % series.size()]);
        for (long n = between(1, 3); n > 0; --n)
            link(pickId(projects));
        if (chance(0.3))
            link(facts.instrumentWordId);
        if (chance(0.25))
            link(facts.styleWordId);

        // The share is a whole number: one writer gets 100, two get 50 each, three get 33 each.
        const long writers = between(1, 3);
        for (long n = 0; n < writers; ++n)
            contribLinks.Add(id, between(1, composers), std::string("ASCAP"), 100 / writers, 0L);
        contribLinks.Add(id, between(composers + 1, composers + publishers), std::string("BMI"), 0L, 0L);
    }
    // The updates below find owned cues through Links, and the database is closed before these
    // writers are destroyed. The last partial chunks must therefore go out here, which leaves the
    // destructors nothing to send.
    cues.Flush();
    links.Flush();
    wordLinks.Flush();
    contribLinks.Flush();

    // The user owns a fifth of the libraries, bought some cues singly, marked favourites and notes.
    database.ExecuteCallback("UPDATE UserLibInfo SET IsOwned = 1 WHERE LibID % 5 = 0;"
                             "UPDATE UserCueInfo SET IsOwned = 1 WHERE CueID IN (SELECT LinkCueID FROM Links JOIN "
                             "UserLibInfo ON LinkLibID = LibID WHERE IsOwned = 1);"
                             "UPDATE UserCueInfo SET IsOwned = 1, IsSingle = 1 WHERE CueID % 97 = 0;"
                             "UPDATE UserCueInfo SET IsFavorite = 1 WHERE CueID % 53 = 0;"
                             "UPDATE UserCueInfo SET UserNotes = 'for the car chase scene' WHERE CueID % 61 = 0;");
    database.EndTransaction();
    // Collects the statistics that SQLite's query planner uses to choose indexes, so it runs once
    // all the rows are in.
    database.ExecuteCallback("ANALYZE");
    database.Close();
    return facts;
}
