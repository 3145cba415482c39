/*
 * Reads a deployment's secrets from a text file and hands them to the content cipher and the
 * account-text code. Configure drives it: GetSecretsFile picks the path, Parse turns the text into
 * a map, and ReadKey and ReadPositions check the account values before they are installed. The two
 * sets succeed or fail separately, and a failure is logged by setting name. The file's text and
 * the values in the map are overwritten once they have been used.
 */
#include "foundation/prefs/SSecretSettings.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/jobs/SCryptoBase.h"
#include "foundation/log/SLog.h"
#include "foundation/prefs/SPrefs.h"
#include "foundation/text/SStringObfuscator.h"

namespace
{
// The bytes are overwritten before clear, which sets the size to 0 and would leave nothing to
// overwrite.
void Wipe(std::string& text)
{
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(text.data()), text.size());
    text.clear();
}

/** Wipes every value of the settings when they go out of scope. */
struct WipedSettings
{
    std::map<std::string, std::string> values;
    ~WipedSettings()
    {
        for (auto& [key, value] : values)
            Wipe(value);
    }
    // A missing key and an empty value both give an empty string, so the checks in Configure treat
    // them alike.
    std::string Get(const std::string& key) const
    {
        const auto found = values.find(key);
        return found != values.end() ? found->second : std::string();
    }
};

std::string Trimmed(const std::string& text)
{
    // The '\r' matters because Configure opens the file in binary mode, so lines ending in CR LF
    // still carry it.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

/** The 24 key bytes of 48 hexadecimal digits; false for any other text. */
bool ReadKey(const std::string& text, std::array<unsigned char, 24>& key)
{
    if (text.size() != key.size() * 2)
        return false;
    for (size_t i = 0; i < key.size(); ++i)
    {
        const char* first = text.data() + 2 * i;
        unsigned int byte = 0;
        const auto [end, error] = std::from_chars(first, first + 2, byte, 16);
        // Both characters must be digits: "1g" parses as 1 but stops one character early, so it is
        // refused.
        if (error != std::errc() || end != first + 2)
            return false;
        key[i] = static_cast<unsigned char>(byte);
    }
    return true;
}

/** Exactly 16 numbers from 0 to 255, separated by commas or blanks. */
bool ReadPositions(const std::string& text, std::array<unsigned char, 16>& positions)
{
    std::string spaced = text;
    for (char& c : spaced)
        if (c == ',')
            c = ' ';
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() != positions.size())
        return false;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // Three digits at most keep stoi in range; 999 gets this far and then fails the test
        // against 255.
        if (word.empty() || word.size() > 3 || !std::all_of(word.begin(), word.end(), ::isdigit))
            return false;
        const int value = std::stoi(word);
        if (value > 255)
            return false;
        positions[i] = static_cast<unsigned char>(value);
    }
    return true;
}

void LogMissing(const char* what)
{
    SString text;
    text.AssignMultiByteString(what);
    SLog::Get()->Log(text, eLogError);
}
} // namespace

std::filesystem::path SSecretSettings::GetSecretsFile()
{
    if (const char* file = std::getenv("TW_SECRETS_FILE"); file != nullptr && *file != '\0')
        return file;
    return UserPreferencesFolder() / "secrets.txt";
}

std::map<std::string, std::string> SSecretSettings::Parse(const std::string& text)
{
    std::map<std::string, std::string> settings;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        const std::string trimmed = Trimmed(line);
        Wipe(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        // The first '=' splits the line, so "a = b=c" gives the key a and the value b=c.
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Trimmed(trimmed.substr(0, equals));
        std::string value = Trimmed(trimmed.substr(equals + 1));
        // The size test keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A repeated key keeps its last value.
        if (!key.empty())
            settings[key] = value;
        Wipe(value);
    }
    return settings;
}

SSecretSettings::Outcome SSecretSettings::Configure()
{
    WipedSettings settings;
    {
        std::ifstream in(GetSecretsFile(), std::ios::binary);
        if (in)
        {
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            settings.values = Parse(text);
            Wipe(text);
        }
    }

    Outcome outcome;
    std::string passPhrase = settings.Get("content_pass_phrase");
    outcome.contentPassPhrase = SCryptoBase::ConfigureContentPassPhrase(passPhrase);
    // The destructor of settings reaches the map only, so this copy is wiped by itself.
    Wipe(passPhrase);
    if (!outcome.contentPassPhrase)
        LogMissing("The content pass phrase is not configured (content_pass_phrase in the secrets file is missing or "
                   "not 157 ASCII characters): enciphered library content cannot be read.");

    SObfuscatorKeys keys;
    const bool read = ReadKey(settings.Get("account_key"), keys.key) &&
                      ReadPositions(settings.Get("account_positions"), keys.positions);
    keys.alphabet = settings.Get("account_alphabet");
    outcome.accountKeys = read && SStringObfuscator::Configure(keys);
    CryptoPP::SecureWipeArray(keys.key.data(), keys.key.size());
    Wipe(keys.alphabet);
    if (!outcome.accountKeys)
    {
        SStringObfuscator::Forget();
        LogMissing("The account-text keys are not configured (account_key, account_positions and account_alphabet in "
                   "the secrets file are missing or unusable): stored account names cannot be kept.");
    }
    return outcome;
}
