// The main of every test program. A test program is not a JUCE application, so JUCE does
// not install its X error handlers; holding a GUI initialiser for the whole run does, and
// keeps Xlib's default handler from ending the process on a harmless error under Xvfb.
#include <gtest/gtest.h>

#include "JuceHeader.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
