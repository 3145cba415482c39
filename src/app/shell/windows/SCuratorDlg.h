#pragma once

#include <functional>

#include "foundation/types/SCuratorShowStruct.h"

/**
    The platform Curator dialog: it shows nothing itself; the search panel attaches its Curator
    controller, which the application controller tells whether a project is active.
*/
class SCuratorDlg
{
public:
    /** Shows nothing and answers false. */
    bool Show(void* owner, void** window);

    /**
        The attached Curator controller's "a project is active" entry and its request entry
        (a cue to show, a search start and length); empty for none.
    */
    void AttachController(std::function<void(bool projectActive)> controller,
                          std::function<void(const SCuratorShowStruct&)> show = {})
    {
        m_Controller = std::move(controller);
        m_Show = std::move(show);
    }
    bool HasController() const { return static_cast<bool>(m_Controller); }
    /** Tells the attached controller whether a project is active; nothing without one. */
    void SetProjectActive(bool active);
    /** Hands the request to the attached controller; nothing without one or for a request of no kind. */
    void ShowInCurator(const SCuratorShowStruct& request);

private:
    std::function<void(bool)> m_Controller;
    std::function<void(const SCuratorShowStruct&)> m_Show;
};
