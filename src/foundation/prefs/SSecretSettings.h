#pragma once
// The secret values of a deployment: the pass phrase of the content cipher and the keys of the
// stored-account text. They are settings, read from a file of the program's configuration;
// they are never written in the source and never logged or shown.

#include <filesystem>
#include <map>
#include <string>

/**
    Reads the secrets file and installs what it holds.

    The file is $TW_SECRETS_FILE when that is set, else "secrets.txt" in the per-user
    configuration folder ($XDG_CONFIG_HOME/Tunewright). It has one "key = value" per line;
    lines whose first non-blank character is "#" are comments; a value may stand in double
    quotes, which keeps blanks at its ends. The keys:
    - content_pass_phrase: the 157 ASCII characters the content key is derived from;
    - account_key: the 24 bytes of the account-text key as 48 hexadecimal digits;
    - account_positions: the 16 record positions, numbers separated by commas or blanks;
    - account_alphabet: the 68 printable characters that fill the account-text record.
    A value that is missing or unusable leaves its feature without a key; the log then names
    the setting (never a value) and the feature fails with its own clear message.
*/
class SSecretSettings
{
public:
    /** Which of the two sets of values were installed. */
    struct Outcome
    {
        bool contentPassPhrase = false;
        bool accountKeys = false;
    };

    /** The file the secrets are read from. */
    static std::filesystem::path GetSecretsFile();

    /** Reads the secrets file (a missing file holds nothing) and installs its values. */
    static Outcome Configure();

    /** The settings of a file's text (see the class comment for the form). */
    static std::map<std::string, std::string> Parse(const std::string& text);
};
