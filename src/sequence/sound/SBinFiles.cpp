/*
 * Works out the bin's contents from the usage flags of the registry's open files on each call and
 * stores no list of its own, so adding or closing a file is a change of usage made through the
 * registry.
 */
#include "sequence/sound/SBinFiles.h"

#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"

bool SBinFiles::IsBinFile(const SSoundFileFlags& usage)
{
    return usage.HasUsageFlag(SSoundFileFlags::eProjectFile) && !usage.HasUsageFlag(SSoundFileFlags::eHitFile);
}

std::vector<SSoundFile*> SBinFiles::Files(const SSoundFileMgr& files)
{
    std::vector<SSoundFile*> bin;
    for (const std::shared_ptr<SSoundFile>& file : files.GetOpenFiles())
        if (IsBinFile(*file))
            bin.push_back(file.get());
    return bin;
}

std::vector<std::shared_ptr<SSoundFile>> SBinFiles::SharedFiles(const SSoundFileMgr& files)
{
    std::vector<std::shared_ptr<SSoundFile>> bin;
    for (const std::shared_ptr<SSoundFile>& file : files.GetOpenFiles())
        if (IsBinFile(*file))
            bin.push_back(file);
    return bin;
}

void SBinFiles::Add(SSoundFileMgr& files, SSoundFile& file)
{
    files.SetSoundFileUsage(file, Usage());
}

bool SBinFiles::Close(SSoundFileMgr& files, SSoundFile& file)
{
    // The counted use has to be in place before the bin's usage is given up below, or a file that
    // an element still plays would be left without a use.
    if (files.IsSoundFileUsed(&file))
        files.SetSoundFileUsage(file, SSoundFileFlags(SSoundFileFlags::eCountedUse));
    return files.CloseSoundFile(Usage(), &file, true, true);
}
