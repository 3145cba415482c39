#pragma once

#include <memory>
#include <vector>

#include "sequence/sound/SSoundFileFlags.h"

class SSoundFile;
class SSoundFileMgr;

/**
 * Which open sound files are the bin's. An ordinary project's timeline holds its files with one
 * usage bit, and the bin lists every file that carries it, except the hit files (they are listed
 * under their own folder). Closing a file from the bin drops that bit; a file that a timeline
 * still plays stays open under a counted use until no element uses it.
 */
class SBinFiles
{
public:
    /** The usage that lists a file in the bin, given by an ordinary project's insertions. */
    static SSoundFileFlags Usage() { return SSoundFileFlags(SSoundFileFlags::eProjectFile); }

    /** Whether a file with this usage word is listed in the bin. */
    static bool IsBinFile(const SSoundFileFlags& usage);

    /** The registry's bin files, in the registry's order. */
    static std::vector<SSoundFile*> Files(const SSoundFileMgr& files);
    /** The same, shared with the registry. */
    static std::vector<std::shared_ptr<SSoundFile>> SharedFiles(const SSoundFileMgr& files);

    /** Lists the file in the bin (the registry loads its overview if it has not). */
    static void Add(SSoundFileMgr& files, SSoundFile& file);

    /**
     * Takes the file out of the bin: a file that an element still uses keeps a counted use, so
     * the registry closes it once none does; the others close now.
     * @return whether the registry closed the file.
     */
    static bool Close(SSoundFileMgr& files, SSoundFile& file);
};
