#pragma once

#include "app/comm/MNotification.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SHostLinkProject;
class SPluginManager;

/**
    The link with a plug-in inside Adobe Premiere Pro, Premiere Elements or After Effects, the
    host-independent half: how the link opens what the host asked for (new music in the store
    panel, or music delivered earlier, whose file carries its project), and how it renders the
    result into the folder the host or the user's per-host preferences name.
*/
class SAdobePluginControllerBase
{
public:
    /** What the host asked for. */
    enum eOpenMode : int
    {
        eOpenNotSet = 0,
        eOpenNewMusic = 1,
        eOpenExistingFile = 2,
        eOpenLegacyProject = 3
    };

    /** The folder text GetFromPrefs gives when the user cancelled the folder chooser. */
    static constexpr const char16_t* kInvalidPath = u"Invalid Path";

    explicit SAdobePluginControllerBase(SPluginManager& manager) : m_Manager(manager) {}
    virtual ~SAdobePluginControllerBase() = default;
    SAdobePluginControllerBase(const SAdobePluginControllerBase&) = delete;
    SAdobePluginControllerBase& operator=(const SAdobePluginControllerBase&) = delete;

    virtual bool GetInitInfo() = 0;
    /** Opens what the host asked for by the open mode; true on success. */
    virtual bool OpenProject();
    /** New music: the store panel's search with keyboard focus, the store window in front. */
    virtual bool OpenProjectNew();
    virtual bool OpenProjectLegacy() = 0;
    /** Opens the export target as a timeline document. */
    virtual bool OpenFile();
    virtual bool SendInfoToPlugin() = 0;
    virtual bool SendDisconnectToPlugin(bool quitting) = 0;
    virtual bool ClosePopupWindows() = 0;
    virtual void MinimizeWindows() = 0;

    /** Music delivered earlier: the project inside the export target. */
    bool OpenProjectFromFile();
    /**
        The export format and folder of the current host from the per-user preferences: file
        type (a missing one becomes AIFF and is stored), sample-rate index and, by the folder
        option, the stored folder (2), a folder the user chooses for new music (1; kInvalidPath
        when cancelled) or none (0). Other plug-in types change nothing.
    */
    bool GetFromPrefs(long& quality, long& fileType, SString& folder);
    /** The timeline when the active project has elements, else the Curator cue. */
    bool SendToAdobe();
    bool SendToAdobeCurator();
    /**
        Renders the timeline or the Curator cue and hands the file to the host: "ExportComplete"
        with its path when the export wrote it; a failed export posts "ExportCancelled" and
        ends the link.
    */
    bool ExportToPlugin(bool curator);

    eOpenMode GetOpenMode() const { return m_eOpenMode; }
    const SFileSpec& GetExportTarget() const { return m_ExportTarget; }

protected:
    /** Tells Curator, when there is one, that the link's state changed. */
    void NotifyCurator();

    SPluginManager& m_Manager;
    eOpenMode m_eOpenMode = eOpenNotSet;
    SFileSpec m_ExportTarget;
};

/** The Adobe link over the program's notification channel. */
class SAdobePluginController final : public SAdobePluginControllerBase
{
public:
    explicit SAdobePluginController(SPluginManager& manager) : SAdobePluginControllerBase(manager) {}

    /** Keeps a copy of the host's init message user information. */
    void SetInitInfo(const MUserInfo& info) { m_InitInfo = info; }
    /**
        Acknowledges the init message and, the first time, reads it: the plug-in type from
        `Host`, the open mode from `ProjectType`, the export target from `Path` (made
        canonical; a path that is not absolute or names neither a file nor a missing file
        in an existing folder is replaced by the user's documents folder).
    */
    bool GetInitInfo() override;
    /** Legacy projects cannot be opened through the link. */
    bool OpenProjectLegacy() override { return false; }
    /** Posts "ExportComplete" with the export target's path. */
    bool SendInfoToPlugin() override;
    /** Ends the link: closes it, and posts "ExportCancelled". */
    bool SendDisconnectToPlugin(bool quitting) override;
    bool ClosePopupWindows() override { return false; }
    void MinimizeWindows() override;

    bool IsInitialised() const { return m_bInitialised; }
    void SetInitialised(bool initialised) { m_bInitialised = initialised; }

private:
    bool m_bInitialised = false;
    MUserInfo m_InitInfo;
};
