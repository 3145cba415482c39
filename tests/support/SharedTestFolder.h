#pragma once

#include <functional>
#include <string>

/**
    The folder that holds the files one recipe makes, for tests that only read them (or copy
    them before they change anything). Every test suite runs as a process of its own, so with the
    folder of the test run's cache (TW_TEST_CACHE, which ctest gives every test) the files are
    made once for all of them: the first process makes them under a lock into a folder named
    after `name` and the recipe and renames it into place whole; the others wait for the lock and
    find them there. Without the variable each process makes its own, in a temporary folder that
    lives as long as the program. `make` writes into the folder it is given and says whether it
    succeeded; a folder whose making failed is not kept, so the returned folder may be missing.
*/
std::string SharedTestFolder(const std::string& name, const std::string& recipe,
                             const std::function<bool(const std::string& folder)>& make);

/**
    A stamp of the running test program's build (its file's size and time), for recipes whose
    files the program's own code writes: a rebuilt program makes them again.
*/
std::string TestProgramStamp();
