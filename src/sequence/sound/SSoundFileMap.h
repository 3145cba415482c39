#pragma once

#include <map>

#include "foundation/text/SString.h"

class SSoundFile;

/**
    The open sound files of a project file, by the text of their index in its file list ("1",
    "2", …, "n.k" for layer k of a multi-layer cue). Elements and tracks look their source up
    here when they are read and write the key of theirs when they are saved.
*/
using SSoundFileMap = std::map<SString, SSoundFile*>;
