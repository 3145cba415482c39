/*
 * Passes the name of each shell step to an optional observer and, while the log file exists, to
 * the log.
 */
#include "app/shell/start/SShellStep.h"

#include "foundation/log/SLogFile.h"

namespace
{
std::function<void(const char*)>& Observer()
{
    static std::function<void(const char*)> observer;
    return observer;
}

bool s_bLogFileGone = false;
} // namespace

void ShellStep(const char* name)
{
    if (Observer())
        Observer()(name);
    // The flag is tested first, so SLogFile::Get() is not called once the file is gone.
    if (!s_bLogFileGone)
        SLogFile::Get()->LogDate((std::string("Shell: ") + name).c_str());
}

void ShellStepLogFileGone(bool gone)
{
    s_bLogFileGone = gone;
}

void SetShellStepObserver(std::function<void(const char*)> observer)
{
    Observer() = std::move(observer);
}
