// The payload of drags between windows: read back from the drag description it travels in,
// alive as long as the description holds it, its object answered only for its own kind, and
// its source window forgotten once that window is gone.

#include <gtest/gtest.h>

#include <memory>

#include "JuceHeader.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
class OtherObject : public juce::ReferenceCountedObject
{
};

TEST(DragDropContainer, TravelsInTheDescriptionAndAnswersOnlyForItsKind)
{
    SSoundFile file;
    juce::var description;
    {
        const SDragDropContainer::Ptr made = SDragDropContainer::ForSoundFile(&file);
        description = made->ToDescription();
    }
    // The description alone keeps it.
    const SDragDropContainer* container = SDragDropContainer::FromDescription(description);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetKind(), SDragDropContainer::kKindSoundFile);
    EXPECT_EQ(container->GetSoundFile(), &file);
    EXPECT_EQ(container->GetCue(), nullptr);
    EXPECT_EQ(container->GetTrack(), nullptr);
    EXPECT_FALSE(container->GetFlag());

    // An object set for another kind is not handed out as this one.
    SDragDropContainer odd(SDragDropContainer::kKindCue, false, 0, nullptr);
    odd.SetSoundFile(&file);
    EXPECT_EQ(odd.GetSoundFile(), nullptr);
    EXPECT_EQ(odd.GetCue(), nullptr);

    EXPECT_EQ(SDragDropContainer::FromDescription(juce::var("a file name")), nullptr);
    const juce::ReferenceCountedObjectPtr<OtherObject> other(new OtherObject());
    EXPECT_EQ(SDragDropContainer::FromDescription(juce::var(other.get())), nullptr);
    EXPECT_EQ(SDragDropContainer::FromDescription(juce::var()), nullptr);
}

TEST(DragDropContainer, ATrackDragCarriesItsFlagAndCueIdAndForgetsAClosedSourceWindow)
{
    juce::ScopedJuceInitialiser_GUI gui;
    SSeqTrack track(SSeqTrackBase::eUsageGroup);
    auto window = std::make_unique<juce::Component>();
    const SDragDropContainer::Ptr container = SDragDropContainer::ForTrack(&track, 4711, true, window.get());
    EXPECT_EQ(container->GetKind(), SDragDropContainer::kKindTrack);
    EXPECT_EQ(container->GetTrack(), &track);
    EXPECT_EQ(container->GetCueId(), 4711);
    EXPECT_TRUE(container->GetFlag());
    EXPECT_EQ(container->GetSourceWindow(), window.get());
    window.reset();
    EXPECT_EQ(container->GetSourceWindow(), nullptr);
}
} // namespace
