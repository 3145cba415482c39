// Shared by the editor importers' tests: a project of its own, files written as text, a
// stand-in for the host plug-in manager that records what the importers ask of it, and the
// project's markers and tracks read back in a form a test can compare.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "project/ProjectFixture.h"
#include "project/document/SProjectData.h"
#include "project/import/SDocumentImportController.h"
#include "project/import/SHostLinkControl.h"
#include "project/import/SImporterBase.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"

namespace importing
{
/** Records the calls as "Name(argument)" while it is installed. */
class RecordingHostLinks : public SHostLinkControl
{
public:
    RecordingHostLinks() { SetInstance(this); }
    ~RecordingHostLinks() override { SetInstance(nullptr); }
    RecordingHostLinks(const RecordingHostLinks&) = delete;
    RecordingHostLinks& operator=(const RecordingHostLinks&) = delete;

    void CreateCommunication(int type) override { calls.push_back("CreateCommunication(" + std::to_string(type) + ")"); }
    void CloseConnection(int type) override { calls.push_back("CloseConnection(" + std::to_string(type) + ")"); }
    void SetPluginType(int type) override { calls.push_back("SetPluginType(" + std::to_string(type) + ")"); }
    void SetUsingTimeline(bool on) override { calls.push_back(std::string("SetUsingTimeline(") + (on ? "1" : "0") + ")"); }

    std::vector<std::string> calls;
};

/** One marker as a test compares it. */
struct Marker
{
    std::string name;
    double time;
    int type;
    int subType;
    bool operator==(const Marker& o) const
    {
        return name == o.name && std::abs(time - o.time) < 1e-6 && type == o.type && subType == o.subType;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Marker& m)
{
    return out << "{" << m.name << ", " << m.time << ", " << m.type << ", " << m.subType << "}";
}

/** One element of a track: its name, start and length. */
struct Piece
{
    std::string name;
    double start;
    double length;
    bool operator==(const Piece& o) const
    {
        return name == o.name && std::abs(start - o.start) < 1e-6 && std::abs(length - o.length) < 1e-6;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "{" << p.name << ", " << p.start << ", " << p.length << "}";
}

class ImportTest : public ProjectFixture
{
protected:
    SFileSpec Write(const std::string& name, const std::string& content)
    {
        const std::string path = m_Tree.Folder("files") + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return SFileSpec::FromNativePath(path);
    }

    /** Imports through the controller; the result code. */
    short Import(const SFileSpec& file, std::uint32_t flags)
    {
        m_SaveType = SProjectData::eSaveTypeNone;
        return SDocumentImportController::Get()->Import(file, SBitFlags(flags), m_Project, m_SaveType);
    }

    /** Delivers the queued changes, so element ranges follow their lengths. */
    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    /** The markers of the master marker track, in track order. */
    std::vector<Marker> Markers() const { return Markers(m_Project); }
    static std::vector<Marker> Markers(const SProjectData& project)
    {
        std::vector<Marker> out;
        if (SSeqTrackEdit* track = project.GetMasterMarkerTrack())
            for (const SElementPtr& e : track->GetElementList())
                if (const auto* m = dynamic_cast<const SElementMarker*>(e.get()))
                    out.push_back({Utf8(m->GetName(false)), m->GetStart().GetSeconds(), m->GetMarkerType(),
                                   m->GetMarkerSubType()});
        return out;
    }

    /** The master's child tracks, by name, with their elements. */
    std::vector<std::pair<std::string, std::vector<Piece>>> AudioTracks() const { return AudioTracks(m_Project); }
    static std::vector<std::pair<std::string, std::vector<Piece>>> AudioTracks(const SProjectData& project)
    {
        std::vector<std::pair<std::string, std::vector<Piece>>> out;
        SSeqTrack::TrackList tracks;
        project.GetRootTrack()->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny,
                                                 false);
        for (const auto& track : tracks)
        {
            std::vector<Piece> pieces;
            if (const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get()))
                for (const SElementPtr& e : edit->GetElementList())
                    pieces.push_back({Utf8(e->GetName(false)), e->GetStart().GetSeconds(), e->GetLength().GetSeconds()});
            out.emplace_back(Utf8(track->GetName()), pieces);
        }
        return out;
    }

    SProjectData m_Project;
    SProjectData::eProjectSaveType m_SaveType = SProjectData::eSaveTypeNone;
};
} // namespace importing
