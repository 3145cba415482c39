#pragma once

#include <string>
#include <vector>

/** One marker of an XMP track: its start in frames of the track and its UTF-8 name. */
class SXMPMarker
{
public:
    SXMPMarker(long frame, const char* name);

    long GetFrame() const { return m_Frame; }
    const std::string& GetName() const { return m_Name; }

private:
    long m_Frame;
    std::string m_Name;
};

/**
    The markers of an exported sound as an XMP packet in the Dynamic Media schema, so that
    video editors that read XMP markers show them with their names.

    The packet holds one track (name and type "Comment", frame rate "f<rate>") whose ordered
    `markers` array has one structure per marker: `startTime` in frames, `name`, and one
    `cuePointParams` item whose `key` is "marker_guid" and whose `value` is a new identifier
    (`SGuid::GenerateGUID`).
*/
class SXMPTrack
{
public:
    /** A track without markers; export passes the sample rate, so a frame is one sample. */
    explicit SXMPTrack(int frameRate);

    /** Appends a marker at a time in seconds; its frame is truncated toward zero. */
    void AddMarker(double seconds, const char* name);

    /** Builds and serialises the packet (UTF-8, standard wrapper) into `packet`; false when
        the toolkit cannot start or refuses a value, and `packet` is then not usable. */
    bool GenerateXMP(std::string& packet) const;

    const std::vector<SXMPMarker>& GetMarkers() const { return m_Markers; }

private:
    int m_FrameRate;
    std::vector<SXMPMarker> m_Markers;
};
