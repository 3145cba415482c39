#pragma once

#include <functional>

/**
    The platform Curator dialog: it shows nothing itself; the search panel attaches its Curator
    controller, which the application controller tells whether a project is active.
*/
class SCuratorDlg
{
public:
    /** Shows nothing and answers false. */
    bool Show(void* owner, void** window);

    /** The attached Curator controller's "a project is active" entry; empty for none. */
    void AttachController(std::function<void(bool projectActive)> controller) { m_Controller = std::move(controller); }
    bool HasController() const { return static_cast<bool>(m_Controller); }
    /** Tells the attached controller whether a project is active; nothing without one. */
    void SetProjectActive(bool active);

private:
    std::function<void(bool)> m_Controller;
};
