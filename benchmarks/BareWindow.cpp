// The yardstick of bench_startup: a bare JUCE program that opens one window and, at its first
// paint, prints the time as the program does with TW_REPORT_STARTUP=1, then quits.

#include <chrono>
#include <cstdio>
#include <memory>

#include "JuceHeader.h"

namespace
{
// The whole measurement hangs on the first call of paint(): it prints the wall-clock time and asks
// the application to quit, so a normal run needs no user action.
class Window final : public juce::DocumentWindow
{
public:
    Window() : juce::DocumentWindow("Bare", juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        centreWithSize(1200, 760);
        setVisible(true);
    }
    void paint(juce::Graphics& g) override
    {
        juce::DocumentWindow::paint(g);
        // Paint can run again before the quit takes effect, so the flag lets only the first one
        // print.
        if (m_bPainted)
            return;
        m_bPainted = true;
        // Microseconds since the system clock's epoch, not a steady-clock reading, so that the
        // figure can be set against a time taken in another process.
        const auto epoch = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        std::printf("startup: first paint (at %lld us)\n", static_cast<long long>(epoch));
        // A piped stdout is buffered; the flush hands the line over at once.
        std::fflush(stdout);
        // Posted, not called directly, so that this paint returns before the quit is handled.
        juce::MessageManager::callAsync([] { juce::JUCEApplicationBase::quit(); });
    }
    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }

private:
    bool m_bPainted = false;
};

class BareApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare Window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String&) override { m_pWindow = std::make_unique<Window>(); }
    // The window must be deleted here, while JUCE's GUI is still up.
    void shutdown() override { m_pWindow.reset(); }

private:
    std::unique_ptr<Window> m_pWindow;
};

juce::JUCEApplicationBase* Create()
{
    return new BareApplication();
}
} // namespace

int main(int argc, char* argv[])
{
    // Has to be set before main() below, which calls it to make the application object.
    juce::JUCEApplicationBase::createInstance = &Create;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
