/*
 * Turns a small text file into flags that other code queries through a singleton made on first
 * use. Get only constructs the object with its defaults; Initialize has to be called for the file
 * to be read. It hands the text to Parse, which cuts it into lines for ParseLine to apply in
 * order, so a later line overrides an earlier one.
 */
#include "foundation/prefs/SDebugOptions.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "foundation/system/SLocation.h"
#include "foundation/log/SLogFile.h"
#include "foundation/files/SRawFile.h"

namespace
{
std::unique_ptr<SDebugOptions>& DebugOptionsInstance()
{
    static std::unique_ptr<SDebugOptions> instance;
    return instance;
}

// Any thread may ask for the options first (a name look-up on a worker asks for the web host):
// the instance is made and destroyed under this lock, so there is only ever one.
std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

const SString& Blanks()
{
    static const SString blanks(u" \t\r\n");
    return blanks;
}
} // namespace

SDebugOptions* SDebugOptions::Get()
{
    // The lock covers creation only; the returned pointer is used outside it, so Destroy must wait
    // until no thread still uses the options.
    const std::lock_guard lock(InstanceLock());
    if (!DebugOptionsInstance())
        DebugOptionsInstance() = std::make_unique<SDebugOptions>();
    return DebugOptionsInstance().get();
}

void SDebugOptions::Destroy()
{
    const std::lock_guard lock(InstanceLock());
    DebugOptionsInstance().reset();
}

SDebugOptions::SDebugOptions() : m_sFileName(u"debugoptions.txt") {}

SDebugOptions::~SDebugOptions() = default;

bool SDebugOptions::Initialize()
{
    if (m_bInitialized)
        return false;
    // Set before the file is tried, so a missing file is not looked for again and every later call
    // returns false.
    m_bInitialized = true;
    SFileSpec file = SLocation::Get()->GetFolder(eCommonFolder);
    if (!file.IsValid() || file.SetFileName(m_sFileName) != 0 || !file.Exists() || !file.IsFile())
        return false;
    SRawFile raw;
    if (!raw.Open(kFilePermRead, false, file))
        return false;
    SString text;
    raw.ReadWholeFile(text);
    raw.Close();
    Parse(text);
    return true;
}

void SDebugOptions::Parse(const SString& text)
{
    // Lines end at any CR or LF; empty lines are skipped.
    unsigned long start = 0;
    const unsigned long length = text.Length();
    while (start < length)
    {
        unsigned long end = start;
        while (end < length && text.GetCharAtIndex(end) != u'\r' && text.GetCharAtIndex(end) != u'\n')
            ++end;
        // In "a\r\nb" the CR ends the first line and the LF then yields an empty one, which is
        // dropped here.
        if (end > start)
        {
            const unsigned long count = std::min(end - start, kMaxLineLength);
            ParseLine(text.Middle(start, count));
        }
        // Continues after the whole line, not after the cut: of 1500 characters the last 477 are
        // ignored, not parsed as another line.
        start = end + 1;
    }
}

void SDebugOptions::ParseLine(const SString& line)
{
    if (line.GetCharAtIndex(0) == u'#')
        return;
    const long equals = line.Find(SString(u"="));
    // A line without "=" is all key with an empty value, so a bare "logging" switches logging off.
    SString key = equals < 0 ? line : (equals == 0 ? SString() : line.Left(static_cast<unsigned long>(equals)));
    SString value = equals < 0 ? SString() : line.Middle(static_cast<unsigned long>(equals) + 1, 0);
    key.MakeLower();
    key.Trim(Blanks());
    value.Trim(Blanks());

    if (key == u"logging")
    {
        SString lowered = value;
        lowered.MakeLower();
        m_bLogging = lowered == u"on" || lowered == u"true";
        SLogFile::Get()->SetEnabled(m_bLogging);
    }
    else if (key == u"local_update_list")
    {
        SString lowered = value;
        lowered.MakeLower();
        m_bLocalUpdateList = lowered == u"on" || lowered == u"true";
    }
    else if (key == u"server")
    {
        // An unknown name keeps the current choice: "server = Staging" after "server = testing"
        // leaves 2.
        if (value == u"prod" || value == u"production")
            m_iServer = 0;
        else if (value == u"staging")
            m_iServer = 1;
        else if (value == u"testing")
            m_iServer = 2;
    }
}
