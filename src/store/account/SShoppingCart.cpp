/*
 * Turns the store's JSON cart text into flat lists of cues and libraries. SetCartContents clears
 * the old lists, counts the top-level entries and passes each to AddItem, which moves the shared
 * parser into the entry and fills the lists. GetCueIDs reads the result, with albums already
 * expanded through the library manager.
 */
#include "store/account/SShoppingCart.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/json/SJSONParser.h"
#include "foundation/text/FileText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"

void SShoppingCart::ClearCart()
{
    m_EntryCount = 0;
    m_Cues.clear();
    m_Libraries.clear();
}

bool SShoppingCart::SetCartContents(const char* json)
{
    if (json == nullptr)
        return false;
    ClearCart();
    if (*json == '\0')
        return true;
    if (SJSONParser::ParseJSON(json) == nullptr)
        return false;
    SJSONParser parser(json);
    const size_t count = parser.GetNumChildren();
    // Entries of every kind count, so a "single" beside an unknown kind gives 2 entries but one
    // cue.
    m_EntryCount = static_cast<long>(count);
    std::vector<JSONNode*> entries;
    // The nodes are collected before the next loop because AddItem moves the parser's current
    // node.
    for (unsigned i = 0; i < count; ++i)
        entries.push_back(parser.GetChildAt(i));
    for (JSONNode* entry : entries)
        if (parser.SetCurrentNode(entry))
            AddItem(&parser);
    return true;
}

void SShoppingCart::AddItem(SJSONParser* entry)
{
    if (entry == nullptr)
        return;
    // An entry without "product" is read at its own level.
    entry->SetCurrentNode(entry->GetChildNamed("product"));
    std::string type = entry->GetChildNamedAsString("type");
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const SString name = FileText::FromUTF8(entry->GetChildNamedAsString("name"));
    if (type == "single")
    {
        m_Cues.emplace_back(entry->GetChildNamedAsLong("cueid"), name, 0);
    }
    else if (type == "album")
    {
        const long libraryId = entry->GetChildNamedAsLong("libid");
        m_Libraries.emplace_back(libraryId, name);
        std::vector<SCueInfo> cues;
        if (SLibraryMgr* library = SLibraryMgr::Get(); library != nullptr && library->GetCuesFromLibraryID(libraryId, cues))
            for (const SCueInfo& cue : cues)
                m_Cues.emplace_back(cue.GetCueID(), cue.GetCueName(), libraryId);
    }
}

bool SShoppingCart::GetCueIDs(std::list<long>& ids) const
{
    ids.clear();
    // Entries are tested, not cues: an album whose cues the library manager cannot supply still
    // gives true, with ids empty.
    if (m_EntryCount == 0)
        return false;
    for (const SCartCue& cue : m_Cues)
        ids.push_back(cue.m_CueID);
    return true;
}
