/*
 * Loads a sound's source on the first request for its length or samples, then leaves the reading
 * itself to the subclass's LoadSegmentData.
 */
#include "assembly/sound/SSoundDataLoader.h"

#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/log/SLog.h"

STime SSoundDataLoader::GetLength()
{
    if (!m_bLoaded)
        LoadSource();
    return m_Length;
}

bool SSoundDataLoader::IsFileUseable()
{
    if (m_File.Exists() && m_File.IsFile())
        return true;
    SLog::Get()->Log(m_File.Exists() ? SString(u"Error: SFileSpec referenced for SoundDataLoading is not a file.")
                                     : SString(u"Error: SFileSpec referenced for SoundDataLoading does not exist."),
                     eLogError);
    return false;
}

double SSoundDataLoader::LoadSegment(SSoundPackageFloat& package, const SRangeTime& range)
{
    // The flag is tested again on each call, so a source that did not load is tried anew.
    if (!m_bLoaded && !LoadSource())
        return 0.0;
    package.SetSampleRate(m_lSampleRate);
    return LoadSegmentData(package, range);
}
