#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/**
    One value of a property list: an integer, a real number, a boolean, a text (UTF-8), bytes,
    an array or a dictionary. These are the kinds the preference stores keep.
*/
class SPropertyValue
{
public:
    enum class Kind
    {
        integer,
        real,
        boolean,
        string,
        data,
        array,
        dictionary
    };

    using Array = std::vector<SPropertyValue>;
    using Dictionary = std::map<std::string, SPropertyValue>;
    using Bytes = std::vector<std::uint8_t>;

    SPropertyValue() : m_Value(std::int64_t(0)) {}
    static SPropertyValue Integer(std::int64_t value) { return SPropertyValue(std::in_place_type<std::int64_t>, value); }
    static SPropertyValue Real(double value) { return SPropertyValue(std::in_place_type<double>, value); }
    static SPropertyValue Boolean(bool value) { return SPropertyValue(std::in_place_type<bool>, value); }
    static SPropertyValue String(std::string value)
    {
        return SPropertyValue(std::in_place_type<std::string>, std::move(value));
    }
    static SPropertyValue Data(Bytes value) { return SPropertyValue(std::in_place_type<Bytes>, std::move(value)); }
    static SPropertyValue MakeArray(Array value) { return SPropertyValue(std::in_place_type<Array>, std::move(value)); }
    static SPropertyValue MakeDictionary(Dictionary value);

    Kind GetKind() const { return static_cast<Kind>(m_Value.index()); }

    /** The number as an integer: integers as they are, reals truncated when they fit; else nothing. */
    std::optional<std::int64_t> AsInteger() const;
    /** The number as a double (integers converted); nothing for other kinds. */
    std::optional<double> AsReal() const;
    std::optional<bool> AsBoolean() const;
    /** The text; nothing for other kinds. */
    const std::string* AsString() const { return std::get_if<std::string>(&m_Value); }
    const Bytes* AsData() const { return std::get_if<Bytes>(&m_Value); }
    const Array* AsArray() const { return std::get_if<Array>(&m_Value); }
    const Dictionary* AsDictionary() const;

    bool operator==(const SPropertyValue& other) const;

private:
    using Holder =
        std::variant<std::int64_t, double, bool, std::string, Bytes, Array, std::shared_ptr<const Dictionary>>;
    // Each kind is built in place: moving a whole variant in makes GCC 12's optimiser report
    // the unused alternatives' members as read uninitialised.
    template <typename Alternative, typename Value>
    SPropertyValue(std::in_place_type_t<Alternative> alternative, Value&& value)
        : m_Value(alternative, std::forward<Value>(value))
    {
    }

    Holder m_Value;
};

/**
    Reading and writing XML property-list files ("plist" version 1.0) whose root is a dictionary.
    Files are parsed without network access or external entities, and are written to a
    temporary file in the same folder that is renamed over the old one, so a failed write leaves
    the previous file whole.
*/
class SPropertyList
{
public:
    /** Parses a document; nothing when it is not a property list whose root is a dictionary. */
    static std::optional<SPropertyValue::Dictionary> Parse(const std::string& xml);

    /** The XML text of a property list holding the dictionary. */
    static std::string Serialize(const SPropertyValue::Dictionary& dictionary);

    /** Reads and parses a file; nothing when the file is missing, unreadable or not a dictionary. */
    static std::optional<SPropertyValue::Dictionary> ReadFile(const std::filesystem::path& file);

    /**
        Removes what writes of the file that were killed left beside it: the temporary files
        of this class's naming (".name.<digits>.tmp") that no write in progress holds. Returns
        how many went. Called when a store of the file starts.
    */
    static int RemoveStaleTemporaries(const std::filesystem::path& file);

    /**
        Writes the dictionary to the file atomically with the given permission bits, creating
        missing parent folders with permissions 0700. Returns 0, or the errno of the failure.
    */
    static int WriteFile(const std::filesystem::path& file, const SPropertyValue::Dictionary& dictionary,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);
};
