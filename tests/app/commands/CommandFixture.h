#pragma once
// A timeline document under its controllers with the files an insertion takes: a plain user
// file, a layered cue of three layers (each layer a file of its own) and a hit file, each two
// seconds long.

#include <memory>
#include <string>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/ControllerFixture.h"
#include "media/PieceElement.h"

class CommandTest : public ControllerTest
{
public:
    using ControllerTest::m_File;
    using ControllerTest::Place;

protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        const SFileSpec tone = m_Tree.Spec("tone.wav");
        m_File.SetDisplayName(SString(u"Tone"));
        ASSERT_EQ(0, m_Cue.Open(tone));
        m_Cue.SetDisplayName(SString(u"Three Layers"));
        // Each layer a file of its own: a layer is known by its file.
        for (const char16_t* name : {u"Drums", u"Bass", u"Keys"})
        {
            const std::string path = Utf8(SString(name)) + ".wav";
            ASSERT_TRUE(WriteAudioFile(m_Tree.Path(path), AudioFileKind::Wav, 48000.0, 2, 48000 * 2,
                                       SineSignal(48000.0, 220.0)));
            auto layer = std::make_shared<SSoundFile>();
            ASSERT_EQ(0, layer->Open(m_Tree.Spec(path)));
            layer->SetDisplayName(SString(name));
            layer->SetLayerNumber(static_cast<long>(m_Cue.GetCreateFileVector().size() + 1));
            m_Cue.GetCreateFileVector().push_back(layer);
        }
        ASSERT_EQ(0, m_Hit.Open(tone));
        m_Hit.SetDisplayName(SString(u"Boom"));
        m_Hit.SetFlag(SSoundFileFlags::eHitFile, true);
    }

public:
    SSoundFile& Layer(unsigned long n) { return *m_Cue.GetCreateFileVector()[n - 1]; }

    /** A placeholder (an element without a file) of the length at the time, selected. */
    static std::shared_ptr<Piece> Placeholder(SSeqTrack& track, double at, double length, unsigned long flags)
    {
        auto piece = std::make_shared<Piece>(0.0, length, 0.0, 0.0, -1.0f);
        track.AddElement(piece, at);
        piece->SetFlags(flags);
        piece->SetSelected(true);
        return piece;
    }

    /** An audio track under the root, named. */
    static SSeqTrack* Named(SProjectData& project, const char16_t* name)
    {
        auto track = AddTrack(project);
        track->SetName(SString(name));
        return track.get();
    }

    /** A multi-layer track for the cue, appended. */
    std::shared_ptr<SSeqTrack> AddGroup(SProjectData& project)
    {
        auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &m_Cue);
        project.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
        group->CreateLayerTracks();
        return group;
    }

    /** The names of the root's children in order, separated by "|". */
    static std::string Rows(const SProjectData& project)
    {
        std::string rows;
        for (const auto& child : project.GetRootTrack()->GetChildTrackList())
        {
            if (!child->IsUsage(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio))
                continue;
            if (!rows.empty())
                rows += "|";
            rows += Utf8(child->GetName());
        }
        return rows;
    }

    SSoundFile m_Cue;
    SSoundFile m_Hit;
};
