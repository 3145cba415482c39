#include "foundation/sql/SSQLLike.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

UChar32 Fold(UChar32 c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

/** The code point at `i`, which moves past it; a byte that is not UTF-8 reads as U+FFFD. */
UChar32 Next(const uint8_t* text, int32_t& i, int32_t length)
{
    UChar32 c = 0;
    U8_NEXT(text, i, length, c);
    return c < 0 ? 0xFFFD : c;
}

/** A pattern read once per statement: folded letters, "_" (any one) and "%" (any run). */
struct SLikePattern
{
    enum Kind : uint8_t
    {
        kLetter,
        kOne,
        kAny
    };
    struct Token
    {
        UChar32 c;
        Kind kind;
    };
    std::vector<Token> tokens;
    UChar32 escape = -1;
    /** An escape character ends the pattern: it matches nothing. */
    bool matchesNothing = false;
    /**
        For a pattern "%word%" whose word is ASCII without "_" (what the search builds for each
        word), the word's folded bytes: such a pattern is first looked for with ASCII folding.
    */
    std::string asciiWord;
};

/** ASCII capitals made small letters; every other byte as it is. */
constexpr unsigned char FoldByte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

/** The pattern's word when it is "%word%" of ASCII letters; empty otherwise. */
std::string AsciiWordOf(const SLikePattern& pattern)
{
    const auto& tokens = pattern.tokens;
    if (pattern.matchesNothing || tokens.size() < 3 || tokens.front().kind != SLikePattern::kAny ||
        tokens.back().kind != SLikePattern::kAny)
        return {};
    std::string word;
    for (size_t t = 1; t + 1 < tokens.size(); ++t)
    {
        if (tokens[t].kind != SLikePattern::kLetter || tokens[t].c >= 0x80)
            return {};
        word += static_cast<char>(tokens[t].c);
    }
    return word;
}

/** What looking for an ASCII word told. */
enum class eAsciiSearch
{
    kFound,
    kAbsent,
    /** The text holds other code points, which may fold to ASCII letters ("K", the Kelvin sign). */
    kUndecided
};

/**
    Looks for the folded word in the text with ASCII folding. A match found there is a match of
    the whole pattern; without one, an all-ASCII text has none either, and any other text is
    left to the full matcher.
*/
eAsciiSearch FindAsciiWord(const std::string& word, const uint8_t* text, int32_t length)
{
    const auto* needle = reinterpret_cast<const unsigned char*>(word.data());
    const auto size = static_cast<int32_t>(word.size());
    const unsigned char first = needle[0];
    for (int32_t i = 0; i < length; ++i)
    {
        const unsigned char c = text[i];
        if (c >= 0x80)
            return eAsciiSearch::kUndecided;
        if (FoldByte(c) != first || length - i < size)
            continue;
        int32_t k = 1;
        while (k < size && text[i + k] < 0x80 && FoldByte(text[i + k]) == needle[k])
            ++k;
        if (k == size)
            return eAsciiSearch::kFound;
    }
    return eAsciiSearch::kAbsent;
}

SLikePattern Compile(const uint8_t* text, int32_t length, UChar32 escape)
{
    SLikePattern pattern;
    pattern.escape = escape;
    for (int32_t i = 0; i < length;)
    {
        const UChar32 c = Next(text, i, length);
        if (c == escape)
        {
            if (i >= length)
            {
                pattern.matchesNothing = true;
                break;
            }
            pattern.tokens.push_back({Fold(Next(text, i, length)), SLikePattern::kLetter});
        }
        else if (c == '%')
        {
            if (pattern.tokens.empty() || pattern.tokens.back().kind != SLikePattern::kAny)
                pattern.tokens.push_back({0, SLikePattern::kAny});
        }
        else if (c == '_')
        {
            pattern.tokens.push_back({0, SLikePattern::kOne});
        }
        else
        {
            pattern.tokens.push_back({Fold(c), SLikePattern::kLetter});
        }
    }
    pattern.asciiWord = AsciiWordOf(pattern);
    return pattern;
}

/**
 * Matches from left to right; on a mismatch after a "%", the "%" takes one more code point
 * and the match goes on from there. Only the last "%" needs remembering, since a later one
 * can absorb anything an earlier one could.
 */
bool Matches(const SLikePattern& pattern, const uint8_t* text, int32_t length)
{
    if (pattern.matchesNothing)
        return false;
    if (!pattern.asciiWord.empty())
    {
        const eAsciiSearch found = FindAsciiWord(pattern.asciiWord, text, length);
        if (found != eAsciiSearch::kUndecided)
            return found == eAsciiSearch::kFound;
    }
    const std::vector<SLikePattern::Token>& tokens = pattern.tokens;
    const size_t count = tokens.size();
    size_t p = 0;
    int32_t s = 0;
    size_t resumeToken = 0;
    int32_t resumeText = -1;
    while (s < length)
    {
        if (p < count && tokens[p].kind == SLikePattern::kAny)
        {
            if (++p == count)
                return true;
            resumeToken = p;
            resumeText = s;
            continue;
        }
        int32_t next = s;
        const UChar32 c = Next(text, next, length);
        if (p < count && (tokens[p].kind == SLikePattern::kOne || tokens[p].c == Fold(c)))
        {
            ++p;
            s = next;
            continue;
        }
        if (resumeText < 0)
            return false;
        Next(text, resumeText, length);
        p = resumeToken;
        s = resumeText;
    }
    while (p < count && tokens[p].kind == SLikePattern::kAny)
        ++p;
    return p == count;
}

void DeletePattern(void* pattern)
{
    delete static_cast<SLikePattern*>(pattern);
}

/** like(pattern, text[, escape]): what "text LIKE pattern [ESCAPE escape]" calls. */
void Like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const auto* patternText = sqlite3_value_text(argv[0]);
    const int32_t patternLength = sqlite3_value_bytes(argv[0]);
    if (patternLength > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))
    {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_BLOB)
    {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* text = sqlite3_value_text(argv[1]);
    const int32_t textLength = sqlite3_value_bytes(argv[1]);
    if (!patternText || !text)
        return; // NULL

    UChar32 escape = -1;
    if (argc == 3)
    {
        const auto* escapeText = sqlite3_value_text(argv[2]);
        if (!escapeText)
            return;
        const int32_t escapeLength = sqlite3_value_bytes(argv[2]);
        int32_t i = 0;
        escape = escapeLength > 0 ? Next(escapeText, i, escapeLength) : -1;
        if (escapeLength == 0 || i != escapeLength)
        {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }

    // A pattern that stays the same through a statement (a bound value) is read once.
    auto* pattern = static_cast<SLikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern || pattern->escape != escape)
    {
        pattern = new SLikePattern(Compile(patternText, patternLength, escape));
        sqlite3_set_auxdata(context, 0, pattern, &DeletePattern);
        // SQLite may have released it at once when the argument is not constant.
        pattern = static_cast<SLikePattern*>(sqlite3_get_auxdata(context, 0));
        if (!pattern)
        {
            const SLikePattern once = Compile(patternText, patternLength, escape);
            sqlite3_result_int(context, Matches(once, text, textLength) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, Matches(*pattern, text, textLength) ? 1 : 0);
}

} // namespace

int InstallCaseFoldingLike(sqlite3* connection)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int code = sqlite3_create_function_v2(connection, "like", 2, flags, nullptr, &Like, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_create_function_v2(connection, "like", 3, flags, nullptr, &Like, nullptr, nullptr, nullptr);
    return code;
}
