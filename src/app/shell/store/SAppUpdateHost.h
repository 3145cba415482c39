#pragma once

/**
    Gives the content updater what it reaches above the store: purchased Ogg Vorbis files are
    decoded by the Ogg codec and the hit-file list is reloaded by the sound-file manager. The
    windows the updater would show are not here yet, so the rest answers as the store's base:
    nothing installs without asking.
*/
void InstallUpdateHost();
