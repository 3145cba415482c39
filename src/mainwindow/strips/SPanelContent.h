#pragma once

#include "mainwindow/layout/EPanelID.h"

/**
    A frame's content that decides itself what the frame reports when it becomes active (a tab
    holder names its front tab). A frame whose content is not one reports its own id.
*/
class SPanelContent
{
public:
    virtual ~SPanelContent() = default;
    virtual EPanel_ID GetPanelID() const = 0;
};
