/*
 * Turns a list of markers into a serialized XMP packet. AddMarker stores each time as a whole
 * frame number at the track's rate; GenerateXMP then builds, through Exempi, one track holding an
 * ordered array of those markers. Each building step reports success as a bool, and the first
 * failure ends the build with the caller's packet untouched.
 */
#include "foundation/chunks/SXMPTrack.h"

#include <cmath>
#include <limits>
#include <memory>

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include "foundation/types/SGuid.h"

namespace
{
// The XMP Dynamic Media schema; the toolkit knows its prefix, xmpDM.
constexpr const char* NS_DM = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";

// Starting the toolkit is counted, so every packet starts and stops it in pairs.
class ToolkitSession
{
public:
    ToolkitSession() : m_Started(xmp_init()) {}
    ~ToolkitSession()
    {
        if (m_Started)
            xmp_terminate();
    }
    // A copy would call xmp_terminate a second time for one xmp_init.
    ToolkitSession(const ToolkitSession&) = delete;
    ToolkitSession& operator=(const ToolkitSession&) = delete;
    bool Started() const { return m_Started; }

private:
    bool m_Started;
};

struct XmpDeleter
{
    void operator()(_Xmp* xmp) const { xmp_free(xmp); }
};

struct XmpStringDeleter
{
    void operator()(_XmpString* text) const { xmp_string_free(text); }
};

bool SetText(XmpPtr xmp, const std::string& path, const std::string& value)
{
    return xmp_set_property(xmp, NS_DM, path.c_str(), value.c_str(), 0);
}

bool AppendStruct(XmpPtr xmp, const std::string& arrayPath, uint32_t arrayOptions)
{
    // A null value with the struct option appends an empty struct, whose fields are then set by
    // path; the array options let the first append create the array.
    return xmp_append_array_item(xmp, NS_DM, arrayPath.c_str(), arrayOptions, nullptr, XMP_PROP_VALUE_IS_STRUCT);
}

bool CreateOrderedArray(XmpPtr xmp, const std::string& path)
{
    return xmp_set_property(xmp, NS_DM, path.c_str(), nullptr, XMP_PROP_ARRAY_IS_ORDERED);
}
} // namespace

SXMPMarker::SXMPMarker(long frame, const char* name)
    : m_Frame(frame), m_Name(name != nullptr ? name : "")
{
}

SXMPTrack::SXMPTrack(int frameRate)
    : m_FrameRate(frameRate)
{
}

// At 25 frames a second, 2.5 s gives 62.5 and is stored as frame 62.
void SXMPTrack::AddMarker(double seconds, const char* name)
{
    // Truncation toward zero; a value that does not fit a frame number is pinned to the limit
    // instead of being undefined.
    const double frames = std::trunc(m_FrameRate * seconds);
    // NaN fails both comparisons below and the last test, so it keeps this 0.
    long frame = 0;
    // Where long has 64 bits, its maximum rounds up to 2^63 as a double, which no longer fits a
    // long, so equality must be pinned too.
    if (frames >= static_cast<double>(std::numeric_limits<long>::max()))
        frame = std::numeric_limits<long>::max();
    else if (frames <= static_cast<double>(std::numeric_limits<long>::min()))
        frame = std::numeric_limits<long>::min();
    else if (!std::isnan(frames))
        frame = static_cast<long>(frames);
    m_Markers.emplace_back(frame, name);
}

bool SXMPTrack::GenerateXMP(std::string& packet) const
{
    // Declared first so that it is destroyed last: the XMP objects below must be freed before the
    // toolkit is terminated.
    ToolkitSession session;
    if (!session.Started())
        return false;
    std::unique_ptr<_Xmp, XmpDeleter> xmp(xmp_new_empty());
    if (!xmp)
        return false;

    const std::string track = "Tracks[1]/xmpDM:";
    if (!AppendStruct(xmp.get(), "Tracks", XMP_PROP_ARRAY_IS_UNORDERED)
        || !SetText(xmp.get(), track + "trackName", "Comment")
        || !SetText(xmp.get(), track + "trackType", "Comment")
        || !SetText(xmp.get(), track + "frameRate", "f" + std::to_string(m_FrameRate))
        || !CreateOrderedArray(xmp.get(), track + "markers"))
        return false;

    for (size_t i = 0; i < m_Markers.size(); ++i)
    {
        // XMP arrays count from 1, so index 0 writes to Tracks[1]/xmpDM:markers[1]; the paths
        // match only while each pass appends exactly one marker.
        const std::string marker = track + "markers[" + std::to_string(i + 1) + "]";
        const std::string field = marker + "/xmpDM:";
        const std::string params = field + "cuePointParams";
        if (!AppendStruct(xmp.get(), track + "markers", XMP_PROP_ARRAY_IS_ORDERED)
            || !SetText(xmp.get(), field + "startTime", std::to_string(m_Markers[i].GetFrame()))
            || !SetText(xmp.get(), field + "name", m_Markers[i].GetName())
            || !CreateOrderedArray(xmp.get(), params)
            || !AppendStruct(xmp.get(), params, XMP_PROP_ARRAY_IS_ORDERED)
            || !SetText(xmp.get(), params + "[1]/xmpDM:key", "marker_guid")
            || !SetText(xmp.get(), params + "[1]/xmpDM:value", SGuid::GenerateGUID()))
            return false;
    }

    std::unique_ptr<_XmpString, XmpStringDeleter> text(xmp_string_new());
    if (!text || !xmp_serialize(xmp.get(), text.get(), 0, 0))
        return false;
    // The text is copied here because its buffer is freed when this function returns.
    packet = xmp_string_cstr(text.get());
    return true;
}
