#pragma once

/**
    What the editor importers ask of the host plug-in manager: close whatever host link is
    open, open the FCPX extension link for an imported project, say which host it serves and
    whether the link works on a timeline document. The manager implements it and installs
    itself while it exists; without an installed manager an FCPX import cannot run.
    Main thread only.
*/
class SHostLinkControl
{
public:
    /** Controller types: the Adobe link, the FCPX extension link, any link (closing only). */
    static constexpr int kControllerAdobe = 2;
    static constexpr int kControllerFCPX = 3;
    static constexpr int kControllerAny = 5;
    /** The plug-in type of the FCPX extension. */
    static constexpr int kPluginFCPX = 6;

    virtual ~SHostLinkControl() = default;

    virtual void CreateCommunication(int controllerType) = 0;
    virtual void CloseConnection(int controllerType) = 0;
    virtual void SetPluginType(int pluginType) = 0;
    virtual void SetUsingTimeline(bool usingTimeline) = 0;

    /** The installed manager; null when none exists. Never creates one. */
    static SHostLinkControl* GetExistingInstance();
    /** Installs the manager (null removes it); the manager calls it from its constructor and destructor. */
    static void SetInstance(SHostLinkControl* manager);
};
