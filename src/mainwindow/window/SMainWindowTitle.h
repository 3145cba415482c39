#pragma once

/**
    The main window's title: the window shows it, and the About item names it when no
    application object gives the program's name.
*/
struct SMainWindowTitle
{
    static constexpr const char* kText = "Cuesmith Pro";
};
