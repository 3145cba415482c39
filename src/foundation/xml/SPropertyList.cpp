/*
 * Turns property-list XML into typed value trees and back, and keeps such lists in files. Reading
 * runs from the raw bytes through an attribute scan and libxml2 to a recursive walk that builds
 * the values. Writing builds an XML tree from the values, reads the resulting text back as a
 * check, creates the folders and then swaps the new file in by rename. Writers and the clean-up of
 * leftover temporary files may run in different processes; they share no memory and coordinate
 * through the temporary file's name pattern, its flock and a check that the path still names the
 * open file.
 */
#include "foundation/xml/SPropertyList.h"

#include "foundation/xml/ParseErrorHandler.h"
#include "foundation/xml/SXMLAttributeScan.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>

// The dictionary sits behind a shared pointer to const, so a copy of that pointer shares one
// dictionary that neither holder can alter.
SPropertyValue SPropertyValue::MakeDictionary(Dictionary value)
{
    return SPropertyValue(std::in_place_type<std::shared_ptr<const Dictionary>>,
                          std::make_shared<const Dictionary>(std::move(value)));
}

// A real is cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Booleans and text give nothing.
std::optional<std::int64_t> SPropertyValue::AsInteger() const
{
    if (const auto* integer = std::get_if<std::int64_t>(&m_Value))
        return *integer;
    // The bounds differ on purpose: -2^63 is itself an int64, while 2^63 is one past the largest.
    // The largest int64 has no exact double and would round up to 2^63, hence the strict
    // comparison.
    if (const auto* real = std::get_if<double>(&m_Value))
    {
        // Only reals that an int64 holds convert; NaN and out-of-range numbers do not.
        if (std::isfinite(*real) && *real >= -9.2233720368547758e18 && *real < 9.2233720368547758e18)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

// An integer always converts, but beyond 2^53 it may round: 9007199254740993 becomes
// 9007199254740992.
std::optional<double> SPropertyValue::AsReal() const
{
    if (const auto* real = std::get_if<double>(&m_Value))
        return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&m_Value))
        return static_cast<double>(*integer);
    return std::nullopt;
}

// Numbers are not taken as truth values: an integer 1 gives nothing here.
std::optional<bool> SPropertyValue::AsBoolean() const
{
    if (const auto* boolean = std::get_if<bool>(&m_Value))
        return *boolean;
    return std::nullopt;
}

// The pointer is borrowed: it holds only as long as some value still shares the dictionary. Other
// kinds give null.
const SPropertyValue::Dictionary* SPropertyValue::AsDictionary() const
{
    const auto* dictionary = std::get_if<std::shared_ptr<const Dictionary>>(&m_Value);
    return dictionary != nullptr ? dictionary->get() : nullptr;
}

// Kinds must match first, so integer 1 and real 1.0 differ. Dictionaries are then compared by
// content, because comparing the stored shared pointers would only tell whether both are the same
// object.
bool SPropertyValue::operator==(const SPropertyValue& other) const
{
    if (GetKind() != other.GetKind())
        return false;
    if (GetKind() == Kind::dictionary)
        return *AsDictionary() == *other.AsDictionary();
    return m_Value == other.m_Value;
}

namespace
{
struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Frees the context alone; the document read through it has its own owner in DocPtr.
struct ParserFree
{
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

// Compares the local name, case included, and ignores any namespace.
bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Joins the text of the node and all its descendants. libxml2 returns an allocated copy, which
// must be released with xmlFree; a null answer becomes empty text.
std::string ContentOf(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Needed before std::from_chars, which skips no leading white space and would refuse a number set
// on its own line. Text of white space alone becomes empty.
std::string PropertyListTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The search starts at the node itself, so a caller that wants to move on must pass node->next;
// passing the same element again returns it again. Text and comments between elements are skipped.
const xmlNode* NextElement(const xmlNode* node)
{
    while (node != nullptr && node->type != XML_ELEMENT_NODE)
        node = node->next;
    return node;
}

std::optional<SPropertyValue> ReadValue(const xmlNode* node, int depth);

// Expects strict pairs of a key and a value element. A missing key or value fails this whole
// dictionary: at the top that fails the parse, while deeper down only the entry holding it is
// dropped. When a key repeats, the last value that reads wins.
std::optional<SPropertyValue::Dictionary> ReadDictionary(const xmlNode* dict, int depth)
{
    SPropertyValue::Dictionary dictionary;
    for (const xmlNode* key = NextElement(dict->children); key != nullptr;)
    {
        if (!IsElement(key, "key"))
            return std::nullopt;
        const xmlNode* valueNode = NextElement(key->next);
        if (valueNode == nullptr)
            return std::nullopt;
        // A value that does not read (a number that does not convert, an unknown kind) is left
        // out, so its key reads as missing; the other keys survive.
        if (auto value = ReadValue(valueNode, depth + 1))
            dictionary[ContentOf(key)] = std::move(*value);
        key = NextElement(valueNode->next);
    }
    return dictionary;
}

std::optional<SPropertyValue> ReadValue(const xmlNode* node, int depth)
{
    // Bounds the recursion. The top dictionary's values have depth 1; a container at depth 64
    // still reads, but its members would be at 65 and are dropped, so it comes out empty.
    if (depth > 64)
        return std::nullopt;
    // A date is kept as its text, so writing the value again produces a string element.
    if (IsElement(node, "string") || IsElement(node, "date"))
        return SPropertyValue::String(ContentOf(node));
    if (IsElement(node, "true"))
        return SPropertyValue::Boolean(true);
    if (IsElement(node, "false"))
        return SPropertyValue::Boolean(false);
    if (IsElement(node, "integer"))
    {
        const std::string text = PropertyListTrimmed(ContentOf(node));
        std::int64_t value = 0;
        // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
        // A lone "+" is left in place and fails to convert.
        const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        // The conversion must use up the whole text: "12abc" stops at the "a" and is refused, as
        // is a number too large for an int64.
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return std::nullopt;
        return SPropertyValue::Integer(value);
    }
    if (IsElement(node, "real"))
    {
        const std::string text = PropertyListTrimmed(ContentOf(node));
        double value = 0;
        const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
        // Reads a decimal point whatever the locale. A number beyond a double's range, such as
        // 1e999, is refused rather than turned into infinity.
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return std::nullopt;
        return SPropertyValue::Real(value);
    }
    if (IsElement(node, "data"))
    {
        std::string decoded;
        // The source pumps everything within its constructor, while the temporary text still
        // exists, so the decoded bytes are complete on the next line. It also owns and deletes the
        // decoder and sink. The decoder passes over line breaks and other characters outside its
        // alphabet.
        CryptoPP::StringSource source(ContentOf(node), true,
                                      new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
        return SPropertyValue::Data(SPropertyValue::Bytes(decoded.begin(), decoded.end()));
    }
    if (IsElement(node, "array"))
    {
        // An element that does not read is left out and the later ones move up, so positions may
        // differ from those in the file.
        SPropertyValue::Array array;
        for (const xmlNode* child = NextElement(node->children); child != nullptr; child = NextElement(child->next))
            if (auto value = ReadValue(child, depth + 1))
                array.push_back(std::move(*value));
        return SPropertyValue::MakeArray(std::move(array));
    }
    if (IsElement(node, "dict"))
    {
        if (auto dictionary = ReadDictionary(node, depth))
            return SPropertyValue::MakeDictionary(std::move(*dictionary));
    }
    return std::nullopt;
}

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

void PropertyListWriteValue(xmlNode* parent, const SPropertyValue& value);

void WriteDictionary(xmlNode* parent, const SPropertyValue::Dictionary& dictionary)
{
    xmlNode* dict = xmlNewChild(parent, nullptr, X("dict"), nullptr);
    for (const auto& [key, value] : dictionary)
    {
        // xmlNewTextChild escapes markup characters, so a key such as "A&B" survives. xmlNewChild
        // expects content that is already escaped, and is used here only for text that needs none.
        xmlNewTextChild(dict, nullptr, X("key"), X(key.c_str()));
        PropertyListWriteValue(dict, value);
    }
}

void PropertyListWriteValue(xmlNode* parent, const SPropertyValue& value)
{
    switch (value.GetKind())
    {
    case SPropertyValue::Kind::integer:
        xmlNewChild(parent, nullptr, X("integer"), X(std::to_string(*value.AsInteger()).c_str()));
        break;
    case SPropertyValue::Kind::real:
    {
        // std::to_chars writes no terminator; the zeroed buffer, with its last byte held back,
        // supplies it. The shortest form that reads back to the same double is written, so 0.1
        // stays "0.1".
        char text[64] = {};
        std::to_chars(text, text + sizeof(text) - 1, *value.AsReal());
        xmlNewChild(parent, nullptr, X("real"), X(text));
        break;
    }
    case SPropertyValue::Kind::boolean:
        xmlNewChild(parent, nullptr, X(*value.AsBoolean() ? "true" : "false"), nullptr);
        break;
    case SPropertyValue::Kind::string:
        xmlNewTextChild(parent, nullptr, X("string"), X(value.AsString()->c_str()));
        break;
    case SPropertyValue::Kind::data:
    {
        const auto& bytes = *value.AsData();
        std::string encoded;
        // The false argument turns off line breaks, so the text is one unbroken line.
        CryptoPP::StringSource source(bytes.data(), bytes.size(), true,
                                      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(encoded), false));
        xmlNewChild(parent, nullptr, X("data"), X(encoded.c_str()));
        break;
    }
    case SPropertyValue::Kind::array:
    {
        xmlNode* array = xmlNewChild(parent, nullptr, X("array"), nullptr);
        for (const auto& element : *value.AsArray())
            PropertyListWriteValue(array, element);
        break;
    }
    case SPropertyValue::Kind::dictionary:
        WriteDictionary(parent, *value.AsDictionary());
        break;
    }
}

/** The name of a temporary file beside `file` with that number: ".name.<digits>.tmp". */
std::string TemporaryName(const std::filesystem::path& file, const std::string& number)
{
    // For "prefs.plist" and "123" this gives ".prefs.plist.123.tmp". IsTemporaryNameOf must follow
    // any change here, or leftovers would no longer be found.
    return "." + file.filename().string() + "." + number + ".tmp";
}

/** Whether a folder entry's name is one TemporaryName gives for the file. */
bool IsTemporaryNameOf(const std::filesystem::path& file, const std::string& name)
{
    const std::string prefix = "." + file.filename().string() + ".";
    const std::string suffix = ".tmp";
    // The length test demands at least one character between prefix and suffix. Without it
    // ".prefs.plist..tmp" would pass, since all_of is true for an empty number.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/** Whether the path still names the file open on `fd` (nobody removed or replaced it). */
bool StillNames(const std::filesystem::path& path, int fd)
{
    // Device and inode together identify a file. lstat looks at the path itself, so a symbolic
    // link put in its place does not count as the file.
    struct stat named{}, open{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

/**
    Writes all bytes to a new file beside `file` and renames it over `file`; 0 or an errno.
    The new file is locked (flock) from its creation until it has its final name, which is
    what tells a starting program's clean-up a write in progress from one a killed program
    left behind.
*/
int ReplaceFileAtomically(const std::filesystem::path& file, const std::string& bytes, std::filesystem::perms mode)
{
    std::random_device random;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        // The temporary file lies in the target's own folder because rename cannot cross file
        // systems.
        temporary = file.parent_path() / TemporaryName(file, std::to_string(random()));
        // O_EXCL makes the call fail on a name already taken instead of opening that file.
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and, with it,
        // the lock. The process umask can still remove bits from the mode.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode & std::filesystem::perms::mask));
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A clean-up may have taken the file for a leftover between its creation and the lock.
        if (::flock(fd, LOCK_EX) != 0 || !StillNames(temporary, fd))
        {
            ::close(fd);
            // Sends the loop on to a fresh name; after eight tries the caller gets EEXIST.
            fd = -1;
        }
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    for (size_t written = 0; written < bytes.size() && error == 0;)
    {
        // A write may take only part: if 4096 of 10000 bytes went out, the next call starts at
        // 4096 with 5904 left. An interrupted call is repeated.
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR)
            error = errno;
        else if (count > 0)
            written += static_cast<size_t>(count);
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file with the old one gone.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Renamed while still locked; closing then lets the lock go.
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    // A failure removes the temporary file and leaves the old file as it was. The error code was
    // saved earlier, so unlink cannot change what is returned.
    if (error != 0)
        ::unlink(temporary.c_str());
    ::close(fd);
    return error;
}
} // namespace

std::optional<SPropertyValue::Dictionary> SPropertyList::Parse(const std::string& xml)
{
    // libxml2 takes the length as an int, so a larger text could not be passed on whole.
    if (xml.empty() || xml.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    // No network, no external entities or DTD loading: the file is data, never a pointer elsewhere.
    // A file that declares entities is refused (see ParseErrorHandler); the parser's other
    // complaints are neither logged nor, by themselves, a refusal.
    // So is one with an element of more attributes than any list holds (see SXMLAttributeScan).
    // The parser reads the list in the encoding the look read it in.
    const std::string encoding = SXMLAttributeScan::EncodingOf(xml.data(), xml.size());
    if (SXMLAttributeScan::HasElementPastLimit(xml.data(), xml.size(), encoding))
        return std::nullopt;
    const std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser)
        return std::nullopt;
    ParseErrorHandler handler(false);
    handler.SetRecover(true);
    // Must come before the read, since the entity callbacks act while the parser runs. Recovery
    // here belongs to the handler alone: XML_PARSE_RECOVER is not among the options, so text that
    // is not well-formed still yields no document.
    handler.Attach(parser.get());
    handler.BeginParse();
    DocPtr doc(xmlCtxtReadMemory(parser.get(), xml.data(), static_cast<int>(xml.size()), "plist.xml", encoding.c_str(),
                                 XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // The flag is tested as well, so a refusal does not depend on whether the stopped parser hands
    // back a partial document.
    if (!doc || handler.HasRefusedEntities())
        return std::nullopt;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || !IsElement(root, "plist"))
        return std::nullopt;
    // Only the first element under the root counts, and it must be a dictionary; a list with an
    // array at the top is refused.
    const xmlNode* top = NextElement(root->children);
    if (top == nullptr || !IsElement(top, "dict"))
        return std::nullopt;
    return ReadDictionary(top, 0);
}

std::string SPropertyList::Serialize(const SPropertyValue::Dictionary& dictionary)
{
    DocPtr doc(xmlNewDoc(X("1.0")));
    // Only names the DTD and declares no entities, so Parse accepts the output without loading
    // anything.
    xmlCreateIntSubset(doc.get(), X("plist"), X("-//Apple//DTD PLIST 1.0//EN"),
                       X("http://www.apple.com/DTDs/PropertyList-1.0.dtd"));
    xmlNode* root = xmlNewNode(nullptr, X("plist"));
    xmlNewProp(root, X("version"), X("1.0"));
    // From here the document owns the root and frees it with the rest of the tree.
    xmlDocSetRootElement(doc.get(), root);
    WriteDictionary(root, dictionary);
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc.get(), &buffer, &size, "UTF-8", 1);
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    xmlFree(buffer);
    return text;
}

// A file that cannot be opened, an empty one and a malformed one all give the same empty answer.
std::optional<SPropertyValue::Dictionary> SPropertyList::ReadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream content;
    content << stream.rdbuf();
    return Parse(content.str());
}

int SPropertyList::RemoveStaleTemporaries(const std::filesystem::path& file)
{
    std::error_code error;
    // A bare file name has an empty parent path, which stands for the current folder. A folder
    // that cannot be listed counts as nothing removed.
    std::filesystem::directory_iterator entries(file.parent_path().empty() ? "." : file.parent_path(), error);
    if (error)
        return 0;
    int removed = 0;
    for (const std::filesystem::directory_entry& entry : entries)
    {
        const std::filesystem::path path = entry.path();
        if (!IsTemporaryNameOf(file, path.filename().string()))
            continue;
        // Only a regular file of our naming that no write holds locked: links and folders of
        // that name, and the file of a write in progress, stay.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a FIFO of that name from
        // holding up the call.
        if (fd < 0)
            continue;
        // The order matters: the path is checked again only once the lock is held, because a
        // writer may have renamed the file after it was listed. A writer that loses its new file
        // here, before locking it, notices through its own StillNames check and starts again.
        struct stat st{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNames(path, fd) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

int SPropertyList::WriteFile(const std::filesystem::path& file, const SPropertyValue::Dictionary& dictionary,
                             std::filesystem::perms mode)
{
    // Checked before anything touches the disk, so a refused write creates neither folders nor a
    // temporary file.
    const std::string xml = Serialize(dictionary);
    // Text that XML cannot carry (control characters) would make the whole file unreadable at
    // the next start and lose every setting: such a write is refused and the old file kept.
    if (!Parse(xml))
        return EINVAL;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty())
    {
        std::error_code error;
        std::filesystem::path partial;
        for (const auto& component : folder)
        {
            // Grows the path one level at a time: for "a/b/list.plist" first "a", then "a/b". New
            // folders are open to the owner only, whatever mode the file gets.
            partial /= component;
            if (std::filesystem::is_directory(partial, error))
                continue;
            // EEXIST is accepted because another process may have made the folder since the test
            // above.
            if (::mkdir(partial.c_str(), S_IRWXU) != 0 && errno != EEXIST)
                return errno;
        }
    }
    return ReplaceFileAtomically(file, xml, mode);
}
