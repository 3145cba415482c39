#pragma once

#include "sequence/sound/SSoundFileServices.h"

/**
    The sound-file registry's services as the project area gives them: a project's moved user
    files are found again by the missing-file locator, with the project file as the reference.
    The other services are those of the base until the areas that give them install their own.
*/
class SProjectFileServices : public SSoundFileServices
{
public:
    SFileSpec LocateFile(const SFileSpec& saved, const SFileSpec& projectFile, bool& relocated,
                         const SRunModeInfo* runMode, SResult* result) override;
};
