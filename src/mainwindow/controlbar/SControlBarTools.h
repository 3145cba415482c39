#pragma once

class SQVRCommandController;

/**
    What the control bar's ten timeline tool buttons do and when each is enabled, described once
    in the order of the buttons: this base forwards to a project's command controller; the bar
    asks it on every tick and on the document messages. Main thread.
*/
class SControlBarTools
{
public:
    enum EToolButton : int
    {
        kAddMarker,
        kAddHitFile,
        kSmartExtend,
        kTimingControl,
        kCutVideoToMusic,
        kRazor,
        kPreviousParam,
        kAddMood,
        kAddVolume,
        kNextParam,
        kNumToolButtons
    };

    /** Over a project's command controller; null makes every query false and every click nothing. */
    explicit SControlBarTools(SQVRCommandController* commands = nullptr) : m_pCommands(commands) {}
    virtual ~SControlBarTools() = default;

    void SetCommands(SQVRCommandController* commands) { m_pCommands = commands; }

    /** The button's query. */
    virtual bool IsEnabled(EToolButton button);
    /** The button's operation; toggleOn is the Timing Control toggle's state after the click. */
    virtual void Click(EToolButton button, bool toggleOn);
    /** The state the Timing Control toggle shows. */
    virtual bool IsTimingControlOn();

private:
    SQVRCommandController* m_pCommands;
};
