/*
 * Presents one cue element as a numbered list of blocks and works out sections, meter, beat grids
 * and layer mixes from it. The blocks are built from the XML on first use by EnsureBlocks and then
 * shared by all the methods that walk them; CacheBlocks throws them away together with the section
 * heads and grids that depend on them. Edits such as ScaleBlockTimes and SetBeatsPerBar go
 * straight to the XML document. Sections and beat grids appear only after IdentifySections and
 * LoadBeatData have run. The layer audio file list is read and written directly, without the
 * blocks.
 */
#include "assembly/blocking/SCueBlockingInfo.h"

#include <cmath>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/blocking/XName.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
constexpr double kCueBlockingInfoTolerance = 1e-5;
/** 1,176 samples at 44,100 Hz: how far a trimmed stretched copy moves its blocks earlier. */
constexpr double kTrimSeconds = 0.02666666666666667;
} // namespace

SCueBlockingInfo::SCueBlockingInfo(SXMLDatabase* db, DOMNode* cueElement, SXMLDatabase* second)
    : SXMLBase(db, cueElement, second)
{
}

SCueBlockingInfo::SCueBlockingInfo(const SCueBlockingInfo& other) : SXMLBase(other)
{
    for (const auto& block : other.m_Blocks)
        m_Blocks.push_back(std::make_unique<SBlockInfo>(*block));
    // Carried over so that the copy keeps these blocks; otherwise its first access would rebuild
    // them and lose their caches and beats.
    m_BlocksBuilt = other.m_BlocksBuilt;
}

SCueBlockingInfo::~SCueBlockingInfo() = default;

// Pointers handed out earlier by Get, GetBlocks or GetSectionHeads dangle after this call.
void SCueBlockingInfo::CacheBlocks() const
{
    // The section heads point at the blocks about to go, and the beat grid lives in them.
    m_SectionHeads.clear();
    m_BeatDataLoaded = false;
    m_Blocks.clear();
    const unsigned long count = Query(XNAME(BLI_XPATH_BLOCK));
    for (unsigned long i = 0; i < count; ++i)
    {
        auto block = std::make_unique<SBlockInfo>(GetDatabase(), GetAt(i), GetSecondDatabase());
        // The number comes from the position in the query result, and Get relies on it: block n
        // sits at index n - 1.
        block->SetBlockNum(static_cast<long>(i + 1));
        m_Blocks.push_back(std::move(block));
    }
    m_BlocksBuilt = true;
}

void SCueBlockingInfo::EnsureBlocks() const
{
    if (!m_BlocksBuilt)
        CacheBlocks();
}

SBlockInfo* SCueBlockingInfo::Get(unsigned long n) const
{
    EnsureBlocks();
    // Zero must be caught before the subtraction below, which would wrap round to a huge index.
    if (n == 0 || n > m_Blocks.size())
        return nullptr;
    return m_Blocks[n - 1].get();
}

long SCueBlockingInfo::GetBlocks(std::vector<SBlockInfo*>& out) const
{
    EnsureBlocks();
    out.clear();
    for (const auto& block : m_Blocks)
        out.push_back(block.get());
    return static_cast<long>(out.size());
}

long SCueBlockingInfo::GetBlockCount() const
{
    EnsureBlocks();
    return static_cast<long>(m_Blocks.size());
}

STime SCueBlockingInfo::GetLength() const
{
    EnsureBlocks();
    if (m_Blocks.empty())
        return STime(0.0);
    // This is the end of the last block in document order, not a sum of lengths or the latest end
    // among the blocks.
    return m_Blocks.back()->GetEnd();
}

SString SCueBlockingInfo::GetName() const
{
    return GetAttributeString(XNAME(LB_ATTR_CUENAME), SString(), SString());
}

SString SCueBlockingInfo::GetID() const
{
    return GetAttributeString(XNAME(LB_ATTR_CUEID), SString(), SString());
}

void SCueBlockingInfo::SetID(const SString& id)
{
    SetAttributeString(XNAME(LB_ATTR_CUEID), id, SString(), SString());
}

double SCueBlockingInfo::GetBPM() const
{
    // The tempo and beat attributes sit on the `Blocking` child, not on the cue element itself.
    return GetAttributeDouble(XNAME(BLI_ATTR_BPM), XNAME(BLI_NODE_BLOCKING), SString());
}

void SCueBlockingInfo::SetBPM(double bpm)
{
    SetAttributeDouble(XNAME(BLI_ATTR_BPM), bpm, XNAME(BLI_NODE_BLOCKING), SString());
}

long SCueBlockingInfo::GetBeatsPerBar() const
{
    const long beats = GetAttributeLong(XNAME(BLI_ATTR_BEATS_PER_BAR), XNAME(BLI_NODE_BLOCKING), SString());
    return beats == 0 ? 4 : beats;
}

void SCueBlockingInfo::SetBeatsPerBar(long beats)
{
    SetAttributeDouble(XNAME(BLI_ATTR_BEATS_PER_BAR), static_cast<double>(beats), XNAME(BLI_NODE_BLOCKING),
                       SString());
}

long SCueBlockingInfo::GetBeatsPerBlock() const
{
    // Unlike beats per bar, 0 is passed on as it is: LoadBeatData and CalcOptimumBeatsPerBlock
    // take it to mean that no value is given.
    return GetAttributeLong(XNAME(BLI_ATTR_BEATS_PER_BLOCK), XNAME(BLI_NODE_BLOCKING), SString());
}

bool SCueBlockingInfo::operator==(const SCueBlockingInfo& other) const
{
    return GetName() == other.GetName() && GetID() == other.GetID();
}

bool SCueBlockingInfo::operator<(const SCueBlockingInfo& other) const
{
    // Orders by name alone, so two cues with the same name and different IDs are neither less than
    // each other nor equal.
    return GetName() < other.GetName();
}

long SCueBlockingInfo::GetMixes(std::vector<SLayerMix>& mixes, bool addDefaults) const
{
    mixes.clear();
    SLayerMix mix;
    // The layer count comes from SetSoundFile, so that must run before the defaults are asked for;
    // without a sound file it is 0.
    if (addDefaults)
        mix.SetLayerCount(m_ChildLayers);

    // The nodes are gathered before any mix is loaded, so the loop no longer depends on the
    // current query result while the loader works with this object.
    std::vector<DOMNode*> nodes;
    const unsigned long count = Query(XNAME(BLI_XPATH_MIX));
    for (unsigned long i = 0; i < count; ++i)
        nodes.push_back(GetAt(i));
    for (DOMNode* node : nodes)
    {
        mix.LoadMixFromXMLMixNode(const_cast<SCueBlockingInfo*>(this), node);
        mixes.push_back(mix);
    }

    if (addDefaults)
    {
        // "Full" stands in only when the cue stores no mix, while "Silence" is appended in either
        // case. A cue with two stored mixes therefore returns three.
        if (mixes.empty())
        {
            mix.SetName(XNAME("Full"));
            mix.SetAll(1.0f);
            mixes.push_back(mix);
        }
        mix.SetName(XNAME("Silence"));
        mix.SetAll(0.0f);
        mixes.push_back(mix);
    }
    return static_cast<long>(mixes.size());
}

// Writes the new times into the document, so calls accumulate: scaling by 2 twice gives a factor
// of 4.
void SCueBlockingInfo::ScaleBlockTimes(float factor, bool trim)
{
    EnsureBlocks();
    const double f = static_cast<double>(factor);
    for (const auto& block : m_Blocks)
    {
        // Both ends are read before anything is written, because GetEnd is derived from the start
        // that SetStart replaces.
        double s = block->GetStart().GetSeconds() * f;
        double e = block->GetEnd().GetSeconds() * f;
        if (trim)
        {
            s -= kTrimSeconds;
            e -= kTrimSeconds;
            // Start and end are clamped separately, so a block at the front loses length instead
            // of moving before 0. With factor 2, a block from 0 to 1 s becomes 0 to about 1.9733
            // s, and the next one starts at that same point.
            if (s < -kCueBlockingInfoTolerance)
                s = 0.0;
            if (e < -kCueBlockingInfoTolerance)
                e = 0.0;
        }
        block->SetStart(STime(s));
        block->SetLength(STime(e - s));
    }
}

// Only neighbours are compared, ignoring case. "Intro 1", "intro 2", "Verse 1" get the indexes 0,
// 0, 1, and a later "Intro 3" opens section 3 - 1 = 2 instead of rejoining section 0.
void SCueBlockingInfo::IdentifySections()
{
    EnsureBlocks();
    m_SectionHeads.clear();
    SString previous;
    long index = -1;
    for (const auto& block : m_Blocks)
    {
        block->SetSectionHead(false);
        const SString name = block->GetName();
        const long space = name.Find(XNAME(" "));
        // The key is the name's first word; Left(0) would give the whole name.
        const SString key = space < 0 ? name : (space == 0 ? SString() : name.Left(static_cast<unsigned long>(space)));
        const bool differs = key.CompareIgnoreCase(previous) != 0;
        if (differs)
            ++index;
        block->SetSectionIndex(index);
        // A beginning block becomes a head even inside a running section, but keeps that section's
        // index. There can thus be more heads than sections, and a position in the head list is
        // not a section index.
        if (differs || block->IsBeginning())
        {
            m_SectionHeads.push_back(block.get());
            block->SetSectionHead(true);
        }
        previous = key;
    }
}

// Appends without clearing, so the caller must pass an empty list for a fresh map.
void SCueBlockingInfo::LoadIntoBeatMap(SCueBeatInfo& beats, bool /*unused*/, bool stopAtEnding) const
{
    EnsureBlocks();
    for (const auto& block : m_Blocks)
    {
        // The ending block that stops the walk is left out itself; ending blocks numbered 30 or
        // lower are treated like others.
        if (stopAtEnding && block->IsEnding() && block->GetBlockNum() >= 31)
            break;
        SCueBeat beat;
        beat.time = block->GetStart().GetSeconds();
        beat.strength = block->IsBeginning() ? 1.0f : 0.8f;
        beat.weight = 0.5f;
        beats.push_back(beat);
    }
}

long SCueBlockingInfo::CalcOptimumBeatsPerBlock(long tempo, long /*tempo2*/)
{
    // A cue that gives beats per block is taken as already measured: its stored meter is returned
    // and nothing is analysed or written.
    if (GetBeatsPerBlock() != 0)
        return GetBeatsPerBar();

    // A positive argument wins over the stored tempo, whose fraction is cut off: 128.7 becomes
    // 128. Anything under 30, a missing tempo included, is analysed as 60.
    const long t = tempo > 0 ? tempo : static_cast<long>(GetBPM());
    const float analysisTempo = t < 30 ? 60.0f : static_cast<float>(t);
    SBeatCalculator calculator;
    calculator.InitMode();
    calculator.SetBPM(analysisTempo);
    SCueBeatInfo beats;
    LoadIntoBeatMap(beats, false, false);
    const long meter = calculator.AnalyzeMeter(beats, analysisTempo);
    // Stores the result in the document, where GetBeatsPerBar and a later LoadBeatData pick it up.
    SetBeatsPerBar(meter);
    return meter;
}

// Adds to the grids already in the blocks. A second call makes no duplicates, but beats keep the
// kind from the first one, so switching `plain` needs CacheBlocks in between.
void SCueBlockingInfo::LoadBeatData(bool plain)
{
    const long cueBeats = GetBeatsPerBlock();
    // Leaves before the flag is set, so HasBeatData stays false for a cue without beats per block.
    if (cueBeats == 0)
        return;
    const long cueBar = GetBeatsPerBar();
    EnsureBlocks();
    for (const auto& block : m_Blocks)
    {
        long b = block->GetBeatsPerBlock();
        long m = block->GetBeatsPerBar();
        // The two values are used as a pair: if the block lacks either, both come from the cue.
        if (b == 0 || m == 0)
        {
            b = cueBeats;
            m = cueBar;
        }
        // A negative beat count would walk the grid backwards for ever; such a block gets no grid.
        if (b <= 0)
            continue;
        // With more beats per bar than per block the division gives 0; the test in the loop then
        // avoids a remainder by zero and marks only the first beat as a bar.
        const long groups = m == 0 ? 0 : b / m;
        const double length = block->GetLength().GetSeconds();
        const double beat = length / static_cast<double>(b);
        // Written as a negation so that a NaN length is skipped too.
        if (!(length > 0.0))
            continue;
        const double start = block->GetStart().GetSeconds();
        for (long k = 0;; ++k)
        {
            // Multiplying from k, instead of adding up steps, keeps rounding errors from growing
            // along the block.
            const double at = static_cast<double>(k) * beat;
            // The block's end is excluded, even when rounding puts a beat just before it, as that
            // moment is the next block's first beat. A block at 10 s with length 2 and four beats
            // gets 10, 10.5, 11 and 11.5.
            if (!(at < length && std::fabs(at - length) > kCueBlockingInfoTolerance))
                break;
            const long r = (plain || groups == 0) ? k : k % groups;
            block->AddBeatData(STime(start + at), r == 0 ? kBeatDataBar : kBeatDataBeat);
        }
    }
    m_BeatDataLoaded = true;
}

void SCueBlockingInfo::SetSoundFile(SSoundFile* file, long childLayers)
{
    // The pointer is kept without ownership, so the file must outlive its use here.
    m_SoundFile = file;
    m_ChildLayers = file == nullptr ? 0 : childLayers;
}

namespace
{
/** Clears a document's convert-escapes flag for a scope: file paths are stored as they are. */
class SStNoEscapes
{
public:
    // Remembers the flag's former state, so nested scopes restore correctly; a null document is
    // accepted and ignored.
    explicit SStNoEscapes(SXMLDatabase* db) : m_Db(db), m_Saved(db != nullptr && db->GetConvertEscapes())
    {
        if (m_Db != nullptr)
            m_Db->SetConvertEscapes(false);
    }
    // Runs on every way out of the scope, early returns included.
    ~SStNoEscapes()
    {
        if (m_Db != nullptr)
            m_Db->SetConvertEscapes(m_Saved);
    }
    SStNoEscapes(const SStNoEscapes&) = delete;
    SStNoEscapes& operator=(const SStNoEscapes&) = delete;

private:
    SXMLDatabase* m_Db;
    bool m_Saved;
};

/** A folder path with exactly one trailing separator; empty stays empty. */
SString FolderPath(const SString& path)
{
    // The empty test comes first because there is no last character to look at in an empty path.
    if (path.IsEmpty() || path.GetCharAtIndex(static_cast<unsigned long>(path.Length() - 1)) == u'/')
        return path;
    return path + XNAME("/");
}

/** The folder of the document's own file. */
SString DocumentFolder(const SXMLDatabase* db)
{
    return db == nullptr ? SString() : FolderPath(db->GetFile().GetPathNoFileName());
}
} // namespace

long SCueBlockingInfo::GetSoundFiles(std::vector<SCueAudioFileInfo>& files) const
{
    // Declared before any reading so that the paths and layer names below are all fetched with
    // conversion off.
    SStNoEscapes plain(GetDatabase());
    files.clear();
    const SString folder = DocumentFolder(GetDatabase());
    std::vector<DOMNode*> nodes;
    const unsigned long count = Query(XNAME("AudioFiles/AudioFile"));
    for (unsigned long i = 0; i < count; ++i)
        nodes.push_back(GetAt(i));
    for (DOMNode* node : nodes)
    {
        SString path = GetChildNodeText(node);
        // Any value other than "Yes", or no attribute at all, leaves the path as stored.
        if (GetAttributeString(XNAME(BLI_ATTR_RELATIVE_PATH), node) == XNAME(BLI_ATTRVAL_RELATIVE_PATH_YES))
            path = folder + path;
        SCueAudioFileInfo info;
        info.file.SetPath(path, false);
        info.name = GetAttributeString(XNAME(BLI_ATTR_LAYER_NAME), node);
        info.layer = static_cast<long>(GetAttributeUnsignedLong(XNAME(BLI_ATTR_LAYER_NUMBER), node));
        files.push_back(info);
    }
    return static_cast<long>(files.size());
}

bool SCueBlockingInfo::SetSoundFiles(const std::vector<SCueAudioFileInfo>& files, const SFileSpec* base)
{
    // The old list goes before the new one is made, so a false result leaves the cue without audio
    // files.
    if (DOMNode* old = FindOneOf(XNAME(BLI_NODE_AUDIO_FILES), nullptr))
        Delete(old);
    DOMNode* list = CreateNode(XNAME(BLI_NODE_AUDIO_FILES), nullptr);
    if (list == nullptr)
        return false;
    SStNoEscapes plain(GetDatabase());

    // File names are case-sensitive here, so a path lies inside the base folder only when it
    // begins with the folder's exact text.
    const SString folder = base != nullptr ? FolderPath(base->GetPathNoFileName()) : DocumentFolder(GetDatabase());
    for (const SCueAudioFileInfo& info : files)
    {
        const SString path = info.file.GetPath();
        const SString fileFolder = FolderPath(info.file.GetPathNoFileName());
        SString text = path;
        bool relative = false;
        // Both folders end in a separator, which stops partial names from matching: `/m/a/` covers
        // `/m/a/x.wav` but not `/m/ab/x.wav`.
        if (!folder.IsEmpty() && fileFolder.Length() >= folder.Length() &&
            fileFolder.Left(static_cast<unsigned long>(folder.Length())) == folder)
        {
            text = path.Middle(static_cast<unsigned long>(folder.Length()), 0);
            relative = true;
        }
        else if (!folder.IsEmpty() && SFileSpec(folder + path, false).Exists())
        {
            relative = true;
        }
        DOMNode* node = CreateNodeWithValue(XNAME(BLI_NODE_AUDIO_FILE), text, list);
        // A file whose element can't be created is skipped, and the result is still true.
        if (node == nullptr)
            continue;
        CreateAttribute(XNAME(BLI_ATTR_RELATIVE_PATH),
                        relative ? XNAME(BLI_ATTRVAL_RELATIVE_PATH_YES) : XNAME(BLI_ATTRVAL_RELATIVE_PATH_NO), node);
        CreateAttribute(XNAME(BLI_ATTR_LAYER_NAME), info.name, node);
        CreateAttribute(XNAME(BLI_ATTR_LAYER_NUMBER), SString(info.layer), node);
    }
    return true;
}
