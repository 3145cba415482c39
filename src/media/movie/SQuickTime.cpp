#include "media/movie/SQuickTime.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <atomic>

#include "foundation/text/SString.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
std::atomic<bool> s_bInitialized{false};
} // namespace

bool SQuickTime::Initialize_QuickTime(bool showMessages, long minimumVersion, bool)
{
    if (s_bInitialized.exchange(true))
        return true;
    if (FrameworkVersion() < minimumVersion)
    {
        if (showMessages)
            SMessageDialog::Get()->ShowError(202, SString(u"OLQT"));
        s_bInitialized = false;
        return false;
    }
    // FFmpeg needs no global start since 4.0; only its console chatter is kept to errors. No
    // network start: the program opens plain files only.
    av_log_set_level(AV_LOG_ERROR);
    return true;
}

void SQuickTime::Terminate_QuickTime()
{
    s_bInitialized = false;
}

bool SQuickTime::IsInitialized()
{
    return s_bInitialized;
}

long SQuickTime::FrameworkVersion()
{
    return static_cast<long>(avformat_version());
}
