/*
 * Checks how a text file of keys and values is parsed and how its values are installed as the keys
 * for content encryption and for hiding account text. Configure finds the file through an
 * environment variable, which the fixture points into a temporary folder. The installed keys
 * outlive the test object, so TearDown forgets them. A log listener collects messages, to show
 * that a refused value is reported by its key and not printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/log/SLog.h"
#include "foundation/prefs/SSecretSettings.h"
#include "foundation/text/SStringObfuscator.h"

namespace
{
// Test values only; a deployment's own values live in its secrets file.
const std::string kPassPhrase = std::string(150, 'q') + "-test-7";
// 48 hexadecimal digits, which make 24 bytes.
const std::string kSecretSettingsKey = "00112233445566778899aabbccddeeff0011223344556677";
const std::string kPositions = "4, 9, 17, 23, 30, 36, 41, 47, 52, 58, 5, 12, 20, 28, 44, 55";
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*";

class LogRecorder : public SLogListener
{
public:
    void OnLogMessage(const SLogMessage& message) override
    {
        lines.emplace_back(message.GetMessage().GetMultiByteString());
    }
    /** Delivers what the log holds. */
    std::string All()
    {
        // Messages wait in the log until a periodic action delivers them to the listeners, so the
        // queue is drained before the lines are joined.
        while (SLog::Get()->GetPendingCount() > 0)
            SLog::Get()->DoPeriodicAction();
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
    // Grows until a test clears it: All() returns everything since the last clear, not just what
    // it delivered itself.
    std::vector<std::string> lines;
};

class SecretSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Env.Set("TW_SECRETS_FILE", m_Tree.Path("config/secrets.txt"));
        // What earlier tests logged and no one delivered is not this test's.
        m_Log.All();
        m_Log.lines.clear();
    }
    // Both classes hold their keys behind static calls, so a key left here would make the next
    // test start configured.
    void TearDown() override
    {
        SCryptoBase::ForgetContentPassPhrase();
        SStringObfuscator::Forget();
    }
    void WriteSecrets(const std::string& text) { m_Tree.Write("config/secrets.txt", text); }

    TempTree m_Tree;
    ScopedEnvironment m_Env;
    LogRecorder m_Log;
};
} // namespace

// The key ends at the first equals sign, so "a#b=c" stays whole, and a "#" inside a value starts
// no comment. Blanks around a value and the "\r" go, unless quotes keep the blanks. Lines with no
// equals sign or no key are skipped, while an empty value is still an entry.
TEST(SecretSettingsParse, ReadsKeysValuesCommentsAndQuotes)
{
    const auto settings = SSecretSettings::Parse("# a comment = not a setting\n"
                                                 "  plain =  value with blanks  \r\n"
                                                 "quoted = \" kept blanks \"\n"
                                                 "hash = a#b=c\n"
                                                 "no equals sign\n"
                                                 " = no key\n"
                                                 "empty =\n");
    const std::map<std::string, std::string> expected{
        {"plain", "value with blanks"}, {"quoted", " kept blanks "}, {"hash", "a#b=c"}, {"empty", ""}};
    EXPECT_EQ(settings, expected);
}

// The pass phrase is 157 characters long and is accepted; the next test has one of 18 refused.
TEST_F(SecretSettingsTest, InstallsTheValuesOfTheFile)
{
    WriteSecrets("content_pass_phrase = \"" + kPassPhrase + "\"\naccount_key = " + kSecretSettingsKey +
                 "\naccount_positions = " + kPositions + "\naccount_alphabet = \"" + kAlphabet + "\"\n");
    const SSecretSettings::Outcome outcome = SSecretSettings::Configure();
    EXPECT_TRUE(outcome.contentPassPhrase);
    EXPECT_TRUE(outcome.accountKeys);
    EXPECT_TRUE(SCryptoBase::IsContentKeyConfigured());
    const SString hidden = SStringObfuscator::Hide(SString(u"ann@example.com"));
    EXPECT_EQ(hidden.Length(), 236u);
    EXPECT_EQ(SStringObfuscator::Recover(hidden), SString(u"ann@example.com"));
    // A complete configuration logs nothing.
    EXPECT_EQ(m_Log.All(), "");
}

TEST_F(SecretSettingsTest, MissingOrUnusableValuesLeaveTheFeaturesWithoutKeysAndSaySoWithoutTheValues)
{
    struct Case
    {
        const char* what;
        std::string file; // "" writes no file
        bool content, account;
    };
    // The two features are judged apart: in the third row the pass phrase is installed although
    // the account values are refused. The account values stand or fall together. That row differs
    // from kPositions only in 59 for 58, and the 48 letters "z" have the right length but are not
    // hexadecimal.
    const Case cases[] = {
        {"no file", "", false, false},
        {"short pass phrase, key not hex", "content_pass_phrase = secret-shortphrase\naccount_key = " +
                                                std::string(48, 'z') + "\naccount_positions = " + kPositions +
                                                "\naccount_alphabet = \"" + kAlphabet + "\"\n",
         false, false},
        {"a position that overwrites the record's end", "content_pass_phrase = " + kPassPhrase +
                                                            "\naccount_key = " + kSecretSettingsKey +
                                                            "\naccount_positions = 4 9 17 23 30 36 41 47 52 59 5 12 "
                                                            "20 28 44 55\naccount_alphabet = \"" + kAlphabet + "\"\n",
         true, false},
        {"fifteen positions", "account_key = " + kSecretSettingsKey + "\naccount_positions = 4 9 17 23 30 36 41 47 52 58 5 12 20 28 44"
                                                         "\naccount_alphabet = \"" + kAlphabet + "\"\n",
         false, false},
    };
    for (const Case& c : cases)
    {
        // The file of the row before must go, or the "no file" state would depend on the order of
        // the rows.
        std::filesystem::remove(m_Tree.Path("config/secrets.txt"));
        if (!c.file.empty())
            WriteSecrets(c.file);
        m_Log.lines.clear();
        // The third row installs a pass phrase and the fourth, which gives none, expects none, so
        // Configure must also drop what an earlier call installed.
        const SSecretSettings::Outcome outcome = SSecretSettings::Configure();
        EXPECT_EQ(outcome.contentPassPhrase, c.content) << c.what;
        EXPECT_EQ(outcome.accountKeys, c.account) << c.what;
        EXPECT_EQ(SCryptoBase::IsContentKeyConfigured(), c.content) << c.what;
        EXPECT_EQ(SStringObfuscator::IsConfigured(), c.account) << c.what;
        // Without keys Hide gives an empty string, so the plain text cannot pass for a hidden one.
        EXPECT_TRUE(SStringObfuscator::Hide(SString(u"ann")).IsEmpty() || c.account) << c.what;

        const std::string log = m_Log.All();
        EXPECT_EQ(log.find("content_pass_phrase") != std::string::npos, !c.content) << c.what << "\n" << log;
        // A refused account setting is reported with account_key, even when the positions are at
        // fault.
        EXPECT_EQ(log.find("account_key") != std::string::npos, !c.account) << c.what << "\n" << log;
        for (const std::string& secret : {std::string("secret-shortphrase"), kPassPhrase, kSecretSettingsKey, kAlphabet})
            EXPECT_EQ(log.find(secret), std::string::npos) << c.what << ": a value reached the log";
    }
}
