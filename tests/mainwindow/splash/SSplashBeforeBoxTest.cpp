// The start-up splash and the boxes of a start, in the real window: the splash, kept above every
// window for its seconds, goes as soon as a box opens, so the box and the window under it are
// not covered; without a box it stays its time.

#include "mainwindow/MasterWindowFixture.h"

#include "mainwindow/splash/SSplashComponent.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using SplashBeforeBoxTest = MasterWindowTest;

/** The visible desktop windows named "Splash". */
int SplashesShown()
{
    int shown = 0;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* window = desktop.getComponent(i);
            window != nullptr && window->isVisible() && dynamic_cast<SSplashComponent*>(window) != nullptr)
            ++shown;
    return shown;
}
} // namespace

TEST_F(SplashBeforeBoxTest, ABoxThatOpensWhileTheSplashShowsRemovesIt)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    // As a start leaves it: shown, and asked to go ten seconds after it came.
    SSplashComponent::ShowSplashScreen();
    SSplashComponent::DismissSplashScreen(10);
    Flush();
    EXPECT_EQ(SplashesShown(), 1) << "without a box the splash keeps its seconds";

    int splashesUnderTheBox = -1;
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        splashesUnderTheBox = SplashesShown();
        Save(Snapshot(window), "splash-gone-for-a-box.png");
        (void)box;
        return 1;
    });
    struct Restore
    {
        ~Restore() { SMessageDialog::SetAnswerer(nullptr); }
    } restore;
    SMessageDialog::Get()->ShowMessage(juce::String("A box of the start."), juce::String("OK"), juce::String());
    EXPECT_EQ(splashesUnderTheBox, 0) << "the splash goes before the box shows";
    EXPECT_EQ(SplashesShown(), 0);
    EXPECT_EQ(SSplashComponent::GetSplashInstance(), nullptr);

    // A later box, with no splash, opens as ever.
    splashesUnderTheBox = -1;
    SMessageDialog::Get()->ShowMessage(juce::String("Another box."), juce::String("OK"), juce::String());
    EXPECT_EQ(splashesUnderTheBox, 0);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
