#pragma once

#include <memory>

#include "app/host/SHostLinkServices.h"

class SCuratorController;
class SCuratorDlg;
class SHostProjectLink;

/**
    The fixed address through which the host links and the command controller reach the one
    Curator controller: the host links through SHostLinkCurator, the command controller's
    show-in-Curator through the application's Curator dialog, which this link attaches the
    controller to. Before a controller is attached, and after it was detached, every call does
    nothing and answers false or null. Main thread.
*/
class SCuratorLink : public SHostLinkCurator
{
public:
    /** Over the application's Curator dialog (not owned; may be null). */
    explicit SCuratorLink(SCuratorDlg* dialog = nullptr);
    ~SCuratorLink() override;
    SCuratorLink(const SCuratorLink&) = delete;
    SCuratorLink& operator=(const SCuratorLink&) = delete;

    /** Attaches the controller (not owned), or detaches with null; the dialog follows. */
    void SetCuratorController(SCuratorController* controller);
    SCuratorController* GetCuratorController() const { return m_pController; }

    SHostLinkProject* GetProjectController() override;
    /** The controller's OpenDocument; false without a controller. */
    bool OpenDocument(const SFileSpec& file, const SBitFlags& flags, SRunModeInfo* runMode, SResult* result) override;
    void Export(SExportSettings& settings) override;
    void ResetExportSettings() override;
    void NotifyPluginAvailability() override;
    /** The private project; null without a controller. */
    SProjectData* GetProjectData();

private:
    SCuratorDlg* m_pDialog;
    SCuratorController* m_pController = nullptr;
    std::unique_ptr<SHostProjectLink> m_pProjectLink;
};
