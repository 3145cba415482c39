#pragma once
// The developer aids of debug builds: a reset of both preference stores, the numbered tests of
// the active document's command set and the store-server test window, asked for on the command
// line with "--dev".

#include <string>
#include <vector>

class SAppPrefs;
class SUserPrefs;

/**
    What the program's "--dev" option does. Each "--dev" takes one action after it:
    "purge-prefs" resets the all-users and then the per-user preferences to their defaults
    before the program starts; "test1" to "test5" run the active document's command test 0 to
    4 once start-up has completed; "server-test" opens the store-server test window then. Release builds of the program do not offer the option.
    Main thread.
*/
class SDeveloperTools
{
public:
    /** The option's name and its actions. */
    static constexpr const char* kOption = "--dev";
    static constexpr const char* kPurgePreferences = "purge-prefs";
    static constexpr const char* kServerTest = "server-test";
    /** The command tests are "test1" to "test" + kCommandTests. */
    static constexpr int kCommandTests = 5;

    /** What the command line asked for. */
    struct Request
    {
        bool purgePreferences = false;
        /** The store-server test window opens once start-up has completed. */
        bool serverTest = false;
        /** The command tests' numbers (0 to 4) in the order asked. */
        std::vector<long> commandTests;
        /** Why the options were refused; empty when they were taken. */
        std::string error;

        bool IsEmpty() const { return !purgePreferences && !serverTest && commandTests.empty(); }
    };

    /**
        Takes every "--dev action" pair out of the arguments, leaving the others in order. An
        unknown or missing action refuses the whole request (error set, nothing to do).
    */
    static Request TakeOptions(std::vector<std::string>& arguments);

    /** The all-users preferences, then the per-user ones, reset; true when both were written. */
    static bool PurgePreferences(SAppPrefs& shared, SUserPrefs& user);
    /** PurgePreferences on the program's two stores. */
    static bool PurgePreferences();

    /** The active document's command test of the number; false without a document or out of range. */
    static bool RunCommandTest(long testNumber);
};
