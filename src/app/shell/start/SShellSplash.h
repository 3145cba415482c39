#pragma once

/**
    The start-up splash screen as the shell drives it: shown at the end of the initialisation
    stage, asked to go once it has been up for some seconds. The product's dialogs put the real
    one behind it; the stand-in shows nothing. Main thread.
*/
class SShellSplash
{
public:
    virtual ~SShellSplash() = default;
    virtual void ShowSplashScreen() {}
    /** Deletes the splash screen once it has been shown for that many seconds. */
    virtual void DismissSplashScreen(int /*seconds*/) {}
};
