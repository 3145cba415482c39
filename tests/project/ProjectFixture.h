#pragma once

#include <gtest/gtest.h>

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "foundation/xml/SXMLDatabase.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

/**
    The project area's tests run with a fresh broadcaster and their own common folder and per-user configuration, so
    the all-users and per-user preferences they change live in a temporary tree; the frame
    rate is 30 per second, as the program's default.
*/
class ProjectFixture : public BroadcastFixture
{
protected:
    ProjectFixture()
    {
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Folder("config"));
        m_Environment.Set("HOME", m_Tree.Folder("home"));
        ResetSingletons();
        STimeParser::SetActualFrameRate(30);
        SXMLDatabase::InitializeXMLFramework();
    }
    ~ProjectFixture() override
    {
        SXMLDatabase::TerminateXMLFramework();
        ResetSingletons();
    }

    static void ResetSingletons()
    {
        SAppPrefs::Delete();
        SUserPrefs::Delete();
        SLocation::Destroy();
    }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
};
