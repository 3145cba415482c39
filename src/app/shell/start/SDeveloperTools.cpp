/*
 * Parses the developer options of the command line into a request and carries out two kinds of
 * action: the reset of the preference stores and a numbered command test. TakeOptions runs nothing
 * itself; it only records what was asked, so the caller chooses when each action happens. A
 * request is taken whole or refused whole.
 */
#include "app/shell/start/SDeveloperTools.h"

#include "app/commands/SQVRCommandController.h"
#include "app/shell/controller/SApplicationController.h"
#include "assembly/blocking/SLayerMix.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"

SDeveloperTools::Request SDeveloperTools::TakeOptions(std::vector<std::string>& arguments)
{
    Request request;
    // Other arguments gather here and replace the caller's list only on success, so a refused
    // command line keeps its arguments untouched.
    std::vector<std::string> rest;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] != kOption)
        {
            rest.push_back(arguments[i]);
            continue;
        }
        if (i + 1 == arguments.size())
        {
            request.error = std::string(kOption) + " needs an action: " + kPurgePreferences + ", " + kServerTest +
                            " or test1 to test" + std::to_string(kCommandTests);
            break;
        }
        // The increment consumes the action with its option, so it never lands in rest; the check
        // above ensures that it exists.
        const std::string& action = arguments[++i];
        if (action == kPurgePreferences)
        {
            request.purgePreferences = true;
            continue;
        }
        if (action == kServerTest)
        {
            request.serverTest = true;
            continue;
        }
        // Zero means no match. "test3" gives 3 and is stored as 2; "test03" and "test6" match
        // nothing and are refused.
        long test = 0;
        for (int n = 1; n <= kCommandTests; ++n)
            if (action == "test" + std::to_string(n))
                test = n;
        if (test == 0)
        {
            request.error = "unknown " + std::string(kOption) + " action \"" + action + "\"";
            break;
        }
        request.commandTests.push_back(test - 1);
    }
    // Actions collected before the error are dropped too: "purge-prefs" followed by an unknown
    // action purges nothing.
    if (!request.error.empty())
        return Request{false, false, {}, request.error};
    arguments.swap(rest);
    return request;
}

bool SDeveloperTools::PurgePreferences(SAppPrefs& shared, SUserPrefs& user)
{
    // Two statements, so that a failed write of the shared store does not skip the user store, as
    // a single && would.
    const bool sharedWritten = shared.Purge();
    const bool userWritten = user.Purge();
    return sharedWritten && userWritten;
}

bool SDeveloperTools::PurgePreferences()
{
    return PurgePreferences(*SAppPrefs::Get(), *SUserPrefs::Get());
}

bool SDeveloperTools::RunCommandTest(long testNumber)
{
    // The number counts from 0, as TakeOptions stores it, not from 1 as typed.
    if (testNumber < 0 || testNumber > SQVRCommandController::kLastCommandTest)
        return false;
    SApplicationController* application = SApplicationController::Get();
    SQVRCommandController* commands = application != nullptr ? application->GetActiveCommandController() : nullptr;
    if (commands == nullptr)
        return false;
    commands->DoCommandTest(testNumber);
    return true;
}
