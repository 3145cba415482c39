/*
 * Tests the application's typed settings, which sit on the preference store and add defaults, a
 * purge and a login password kept outside the file. Three tables pair keys with their defaults and
 * with pointers to their accessors, and the same tables drive both the test of a fresh store and
 * the test of a restart. Open() builds a new store over the same file and the same credentials, so
 * whatever a second store sees must have been saved by the first. The last test needs no store and
 * checks only where the file belongs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "foundation/prefs/SUserPrefs.h"

namespace fs = std::filesystem;

namespace
{
class SUserPrefsTest : public testing::Test
{
protected:
    /** A new store over the same file, as after a restart of the application. */
    std::unique_ptr<SUserPrefs> Open() { return std::make_unique<SUserPrefs>(m_File, m_Credentials); }

    TempTree m_Tree;
    // The fixture does not create the folder below the root, so the first set has to. m_Tree must
    // stay declared first, because this initialiser uses it.
    const fs::path m_File = m_Tree.Root() / "Tunewright" / "prefs.plist";
    // Shared with every store that Open() makes, so that a password survives a restart and the
    // tests can look at the entries directly.
    std::shared_ptr<platform::InMemoryCredentialStore> m_Credentials =
        std::make_shared<platform::InMemoryCredentialStore>();
};

// One row of kBools. Either pointer may be null: the tests then write the setting through its key,
// or leave out the check of its getter.
struct BoolSetting
{
    const char* key;
    bool byDefault;
    bool (SUserPrefs::*set)(bool);
    bool (SUserPrefs::*get)();
};

// The same for integers. The default is what the getter gives for a key that is not stored, in
// place of the store's own missing value 2147483647.
struct IntSetting
{
    const char* key;
    long byDefault;
    bool (SUserPrefs::*set)(long);
    long (SUserPrefs::*get)();
};

// There is no default here, since a missing text reads as empty. The reset pointer is called
// without a check for null, so each row must have one.
struct TextSetting
{
    const char* key;
    bool (SUserPrefs::*set)(const SString&);
    SString (SUserPrefs::*get)();
    bool (SUserPrefs::*reset)();
};

using P = SUserPrefs;

// The keys are the names in the users' files: changing one in the application would lose the
// stored setting, and the restart test would fail. Defaults of both kinds matter because a missing
// boolean reads as -1, which converts to true; a getter that merely converted it would pass the
// true rows and fail the false ones.
const BoolSetting kBools[] = {
    {"auto_update", true, &P::SetAutoUpdate, &P::GetAutoUpdate},
    {"ok_to_use_internet", true, &P::SetOKToUseInternet, &P::GetOKToUseInternet},
    {"show_wave", true, &P::SetShowWave, &P::GetShowWave},
    {"auto_scroll", true, &P::SetAutoScroll, &P::GetAutoScroll},
    {"auto_snap", true, &P::SetAutoSnap, &P::GetAutoSnap},
    {"curator_scope_owned_titles", true, &P::SetCuratorScopeOwnedTitles, &P::GetCuratorScopeOwnedTitles},
    {"curator_scope_store", true, &P::SetCuratorScopeStore, &P::GetCuratorScopeStore},
    {"curator_scope_ml_music", true, &P::SetCuratorScopeMLMusic, &P::GetCuratorScopeMLMusic},
    {"curator_scope_sl_music", true, &P::SetCuratorScopeSLMusic, &P::GetCuratorScopeSLMusic},
    {"show_QF_at_startup", true, nullptr, &P::GetShowQFAtStartup},
    {"show_timeline_with_new_document", true, &P::SetShowTimelineWithNewDoc, &P::GetShowTimelineWithNewDoc},
    {"online_remember_password", true, &P::SetOnlineRememberPassword, &P::GetOnlineRememberPassword},
    {"allow_wide_layout", true, &P::SetAllowWideLayout, &P::GetAllowWideLayout},
    {"Show_consumer_cues", true, &P::SetShowConsumerCues, &P::GetShowConsumerCues},
    {"FCPX_tunewright_keyword", true, &P::SetFCPXTunewrightKeyword, &P::GetFCPXTunewrightKeyword},
    {"FCPX_create_library", true, &P::SetFCPXCreateLibrary, &P::GetFCPXCreateLibrary},
    {"lib_copy_at_mount", false, &P::SetLibCopyAtMount, &P::GetLibCopyAtMount},
    {"curator_scope_sound_fx", false, &P::SetCuratorScopeSoundFx, &P::GetCuratorScopeSoundFx},
    {"auto_audition", false, &P::SetAutoAudition, &P::GetAutoAudition},
    {"online_download_automatically", false, &P::SetOnlineDownloadAutomatically, &P::GetOnlineDownloadAutomatically},
    {"jukebox", false, &P::SetJukebox, &P::GetJukebox},
    {"preview_with_timeline", false, &P::SetPreviewWithTimeline, &P::GetPreviewWithTimeline},
    {"collapse_track_by_default", false, &P::SetCollapseTrackByDefault, &P::GetCollapseTrackByDefault},
    {"dont_show_store_connect", false, &P::SetDontShowStoreConnect, &P::GetDontShowStoreConnect},
};

// The tests write byDefault + 7, so 30 becomes 37 and -1 becomes 6, and no row can pass by reading
// its default. Rows without a getter are checked only through their key after a restart.
const IntSetting kInts[] = {
    {"frame_rate", 30, &P::SetFrameRate, &P::GetFrameRate},
    {"tell_user_once", 0, &P::SetTellUserOnceFlags, &P::GetTellUserOnceFlags},
    {"update_version", 1, &P::SetUpdateVersion, &P::GetUpdateVersion},
    {"track_height_type", 1, &P::SetTrackHeightType, &P::GetTrackHeightType},
    {"search_scope_1_type", 5, &P::SetSearch1Type, &P::GetSearch1Type},
    {"search_scope_2_type", 4, &P::SetSearch2Type, &P::GetSearch2Type},
    {"fcp_import_export_folder_type", 0, nullptr, &P::GetFCPExportFolderType},
    {"first_run_ui", 0, &P::SetFirstRunUI, &P::GetFirstRunUI},
    {"AppLink_Selected_Option", 0, &P::SetAppLinkSelectedOption, &P::GetAppLinkSelectedOption},
    {"sound_device", 0, &P::SetSoundDevice, nullptr},
    {"sound_buffer_size", 1, &P::SetSoundBufferSize, nullptr},
    {"PremElem_folder_option", 0, nullptr, &P::GetPremElemFolderOption},
    {"PremPro_folder_option", 0, &P::SetPremProFolderOption, &P::GetPremProFolderOption},
    {"AfterEffects_folder_option", 0, &P::SetAfterEffectsFolderOption, &P::GetAfterEffectsFolderOption},
    {"SonyVegas_folder_option", 0, &P::SetSonyVegasFolderOption, &P::GetSonyVegasFolderOption},
    {"PremElem_sample_rate", 3, nullptr, &P::GetPremElemSampleRate},
    {"PremPro_sample_rate", 3, &P::SetPremProSampleRate, &P::GetPremProSampleRate},
    {"AfterEffects_sample_rate", 3, &P::SetAfterEffectsSampleRate, &P::GetAfterEffectsSampleRate},
    {"FCPX_sample_rate", 3, &P::SetFCPXSampleRate, &P::GetFCPXSampleRate},
    {"SonyVegas_sample_rate", 3, &P::SetSonyVegasSampleRate, &P::GetSonyVegasSampleRate},
    {"AfterEffects_bit_depth", 0, nullptr, &P::GetAfterEffectsBitDepth},
    {"FCPX_bit_depth", 0, nullptr, &P::GetFCPXBitDepth},
    {"PremElem_file_type", -1, &P::SetPremElemFileType, &P::GetPremElemFileType},
    {"PremPro_file_type", -1, &P::SetPremProFileType, &P::GetPremProFileType},
    {"AfterEffects_file_type", -1, &P::SetAfterEffectsFileType, &P::GetAfterEffectsFileType},
    {"FCPX_file_type", -1, &P::SetFCPXFileType, &P::GetFCPXFileType},
    {"SonyVegas_file_type", -1, &P::SetSonyVegasFileType, &P::GetSonyVegasFileType},
};

// The row for open_document has neither setter nor getter. It is written and read through its key,
// and only its reset is a member of the class.
const TextSetting kTexts[] = {
    {"export_template_string", &P::SetExportTemplateString, &P::GetExportTemplateString, &P::ResetExportTemplateString},
    {"application_version_last_used", &P::SetApplicationVersionLastUsed, nullptr, &P::ResetApplicationVersionLastUsed},
    {"online_login_name", &P::SetOnlineLoginName, &P::GetOnlineLoginName, &P::ResetOnlineLoginName},
    {"recently_used_files", &P::SetRecentlyUsedFiles, &P::GetRecentlyUsedFiles, &P::ResetRecentlyUsedFiles},
    {"fcp_import_export_folder_path", nullptr, &P::GetFCPExportFolderPath, &P::ResetFCPExportFolderPath},
    {"juce_window_positions", &P::SetJuceWindowPositions, &P::GetJuceWindowPositions, &P::ResetJuceWindowPositions},
    {"open_document", nullptr, nullptr, &P::ResetOpenDocumentMessage},
    {"PremElem_export_path", nullptr, &P::GetPremElemExportFolder, &P::ResetPremElemExportFolder},
    {"PremPro_export_path", &P::SetPremProExportFolder, &P::GetPremProExportFolder, &P::ResetPremProExportFolder},
    {"AfterEffects_export_path", &P::SetAfterEffectsExportFolder, &P::GetAfterEffectsExportFolder,
     &P::ResetAfterEffectsExportFolder},
    {"FCPX_export_path", nullptr, nullptr, &P::ResetFCPXExportFolder},
    {"SonyVegas_export_path", &P::SetSonyVegasExportFolder, &P::GetSonyVegasExportFolder,
     &P::ResetSonyVegasExportFolder},
};

} // namespace

TEST_F(SUserPrefsTest, AFreshStoreReadsEveryDefault)
{
    auto prefs = Open();
    for (const auto& s : kBools)
        if (s.get != nullptr)
        {
            // The inner parentheses are needed because a call binds tighter than ".*", and the
            // pointer is dereferenced first because unique_ptr has no "->*".
            EXPECT_EQ(s.byDefault, ((*prefs).*s.get)()) << s.key;
        }
    for (const auto& s : kInts)
        if (s.get != nullptr)
        {
            EXPECT_EQ(s.byDefault, ((*prefs).*s.get)()) << s.key;
        }
    for (const auto& s : kTexts)
        if (s.get != nullptr)
        {
            EXPECT_TRUE(((*prefs).*s.get)().IsEmpty()) << s.key;
        }
    // A missing time reads as 0 here, not as the largest double that the plain store returns.
    EXPECT_EQ(0.0, prefs->GetLastUpdateTime());
    EXPECT_EQ(0.0, prefs->GetNextUpdateTime());
    EXPECT_EQ(30.0, prefs->GetQFDefaultLength());
    EXPECT_TRUE(prefs->GetOnlineLoginPassword().IsEmpty());
    EXPECT_FALSE(fs::exists(m_File)) << "reading creates no file";
}

// Writes a value other than the default to each setting, reopens the file, and reads each one back
// both through its key and through its getter. A setter and getter that agreed on a wrong key
// would pass the second check but not the first. The texts are then reset and the file is opened a
// third time to see that they are gone.
TEST_F(SUserPrefsTest, EverySettingKeepsItsValueUnderItsKeyAcrossARestart)
{
    {
        auto prefs = Open();
        // Writes the opposite of the default, so that a set that was lost shows up as the default.
        for (const auto& s : kBools)
            s.set != nullptr ? ((*prefs).*s.set)(!s.byDefault) : prefs->SetBooleanValue(U8(s.key), !s.byDefault);
        for (const auto& s : kInts)
            s.set != nullptr ? ((*prefs).*s.set)(s.byDefault + 7) : prefs->SetIntegerValue(U8(s.key), s.byDefault + 7);
        // Each text is its own key, so two settings that wrote to each other's key would be
        // noticed.
        for (const auto& s : kTexts)
            s.set != nullptr ? ((*prefs).*s.set)(U8(s.key)) : prefs->SetStringValue(U8(s.key), U8(s.key));
        EXPECT_TRUE(prefs->SetLastUpdateTime(12.5));
        EXPECT_TRUE(prefs->SetNextUpdateTime(99.25));
        EXPECT_TRUE(prefs->SetQFDefaultLength(0.0));
    }
    // Every set is on disk at once: a second store over the same file sees it all.
    auto prefs = Open();
    for (const auto& s : kBools)
    {
        // The plain store returns a number, so the negated default is spelled as 0 or 1; a key
        // that was not written would give -1.
        EXPECT_EQ(s.byDefault ? 0 : 1, prefs->GetBooleanValue(U8(s.key))) << s.key;
        if (s.get != nullptr)
        {
            EXPECT_EQ(!s.byDefault, ((*prefs).*s.get)()) << s.key;
        }
    }
    for (const auto& s : kInts)
    {
        EXPECT_EQ(s.byDefault + 7, prefs->GetIntegerValue(U8(s.key))) << s.key;
        if (s.get != nullptr)
        {
            EXPECT_EQ(s.byDefault + 7, ((*prefs).*s.get)()) << s.key;
        }
    }
    // The reset at the end of the loop comes after both reads of the same row, since it removes
    // what they check.
    for (const auto& s : kTexts)
    {
        EXPECT_EQ(s.key, Utf8(prefs->GetStringValue(U8(s.key))));
        if (s.get != nullptr)
        {
            EXPECT_EQ(s.key, Utf8(((*prefs).*s.get)()));
        }
        ((*prefs).*s.reset)();
    }
    EXPECT_EQ(12.5, prefs->GetDoubleValue(U8("last_update_time")));
    EXPECT_EQ(99.25, prefs->GetNextUpdateTime());
    EXPECT_EQ(0.0, prefs->GetQFDefaultLength()) << "a stored 0 is not the missing value";

    // Opened after the resets, so the empty texts come from the file and not from the memory of
    // the store that did the resetting.
    auto restarted = Open();
    for (const auto& s : kTexts)
        EXPECT_TRUE(restarted->GetStringValue(U8(s.key)).IsEmpty()) << s.key << " was reset";
}

// The default is supplied by the getter and not written back: after the removal GetAutoUpdate
// gives true while the plain store still reports the key as missing.
TEST_F(SUserPrefsTest, ABooleanReadsItsDefaultAgainOnceRemoved)
{
    auto prefs = Open();
    prefs->SetAutoUpdate(false);
    EXPECT_FALSE(prefs->GetAutoUpdate());
    prefs->RemoveValue(U8("auto_update"));
    EXPECT_TRUE(prefs->GetAutoUpdate());
    EXPECT_EQ(-1, prefs->GetBooleanValue(U8("auto_update")));
}

// A purge stores the reset values instead of just removing the keys. The checks therefore use the
// plain getters, which would return their missing values for a key that was only removed, while
// the typed getters would hide the difference behind their defaults.
TEST_F(SUserPrefsTest, PurgeWritesEveryResetValue)
{
    auto prefs = Open();
    // These three are moved away from their reset values first, so the purge has something to
    // undo: 25 must return to 30, 4 to 1 and 2 to -1.
    prefs->SetFrameRate(25);
    prefs->SetSoundBufferSize(4);
    prefs->SetPremProFileType(2);
    prefs->SetStringValue(U8("unrelated"), U8("kept"));
    prefs->SetOnlineLoginPassword(U8("secret"));
    ASSERT_TRUE(prefs->Purge());

    auto restarted = Open();
    // A stored -1 is a real value here, distinct from 2147483647 for a missing integer.
    const struct
    {
        const char* key;
        long value;
    } ints[] = {{"frame_rate", 30},  {"sound_buffer_size", 1},         {"sound_device", 0},
                {"PremPro_file_type", -1}, {"fcp_export_file_type", 1}, {"update_frequency", 1},
                {"logging_window_toolbar_info", -1}, {"file_bar_splitter_position", -1},
                {"spotting_bar_splitter_position", -1}, {"VisualStyle", 1}, {"fcp_export_bit_Level", 0},
                {"fcp_export_format", 3}, {"search_scope_1_type", 5}};
    for (const auto& i : ints)
        EXPECT_EQ(i.value, restarted->GetIntegerValue(U8(i.key))) << i.key;
    // The expected 0 or 1 also proves that the key is present, since a missing boolean gives -1.
    const struct
    {
        const char* key;
        short value;
    } bools[] = {{"show_volume", 0}, {"using_default_library_folder", 1}, {"sound_compat_mode", 0},
                 {"curator_scope_custom", 1}, {"curator_scope_royalty_free", 1}, {"curator_scope_rights_managed", 1},
                 {"fcp_import_create_placeholder", 1}, {"fcp_import_editing_points", 1},
                 {"fcp_import_scoring_markers", 1}, {"fcp_import_untyped_markers", 0}, {"jukebox", 0},
                 {"show_QF_at_startup", 1}};
    for (const auto& b : bools)
        EXPECT_EQ(b.value, restarted->GetBooleanValue(U8(b.key))) << b.key;
    for (const char* rect : {"main_app_window_position", "time_line_window_position", "video_window_position",
                             "block_window_position", "curator_window_position"})
    {
        // The width alone proves nothing, because a missing rectangle also reads as zeros. Having
        // a value at all shows that the purge wrote it.
        EXPECT_TRUE(restarted->CopyValue(U8(rect)).has_value()) << rect;
        EXPECT_EQ(0, restarted->GetRectValue(U8(rect)).Width()) << rect;
    }
    EXPECT_EQ(30.0, restarted->GetDoubleValue(U8("QF_default_length2")));
    // The purge works on the keys it knows and does not empty the file.
    EXPECT_EQ("kept", Utf8(restarted->GetStringValue(U8("unrelated"))));
    // The password set above is in the credential store and not in the file, so the purge has to
    // clear it there as well.
    EXPECT_EQ(0u, m_Credentials->Count());
}

TEST_F(SUserPrefsTest, PasswordLivesInTheCredentialStoreOnly)
{
    auto prefs = Open();
    EXPECT_TRUE(prefs->CanRememberPassword());
    ASSERT_TRUE(prefs->SetOnlineLoginPassword(U8("pr0tected")));
    EXPECT_EQ("pr0tected", Utf8(prefs->GetOnlineLoginPassword()));
    // Looks under the one key; the search of the raw file below would also find the text under any
    // other.
    EXPECT_FALSE(prefs->CopyValue(U8("online_login_password")).has_value());
    std::ifstream file(m_File);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, content.find("pr0tected"));

    ASSERT_TRUE(prefs->ResetOnlineLoginPassword());
    EXPECT_TRUE(prefs->GetOnlineLoginPassword().IsEmpty());
    EXPECT_EQ(0u, m_Credentials->Count());
}

// The first get finds the password in the file, returns it, stores it as a credential and removes
// it from the file. The order of the checks matters, since opening a store does not show the move
// until a get has been made.
TEST_F(SUserPrefsTest, APasswordLeftInThePreferencesMovesToTheCredentialStore)
{
    // The store is a temporary that is gone at the end of the statement, so the next Open() finds
    // the old entry on disk.
    Open()->SetStringValue(U8("online_login_password"), U8("old"));
    auto prefs = Open();
    EXPECT_EQ("old", Utf8(prefs->GetOnlineLoginPassword()));
    EXPECT_FALSE(Open()->CopyValue(U8("online_login_password")).has_value());
    // The credential is filed under the application's identifier and the same key name that the
    // file used.
    EXPECT_EQ("old", m_Credentials->Find(Utf8(SPrefs::kApplicationID), "online_login_password").value_or(""));
    // The entry in the file is gone by now, so this second get is answered from the credential
    // store.
    EXPECT_EQ("old", Utf8(prefs->GetOnlineLoginPassword()));
}

// With nowhere to move it, the old password is still taken out of the file at the first get, which
// hands it over one last time. The failed set before it neither keeps "new" nor disturbs "old".
// The next get finds nothing in either place and returns an empty text.
TEST_F(SUserPrefsTest, WithoutACredentialStoreThePasswordIsNotRememberedNorKeptInTheFile)
{
    m_Credentials->SetAvailable(false);
    Open()->SetStringValue(U8("online_login_password"), U8("old"));
    auto prefs = Open();
    EXPECT_FALSE(prefs->CanRememberPassword());
    EXPECT_FALSE(prefs->SetOnlineLoginPassword(U8("new")));
    EXPECT_EQ("old", Utf8(prefs->GetOnlineLoginPassword())) << "the caller still gets it this once";
    EXPECT_FALSE(Open()->CopyValue(U8("online_login_password")).has_value());
    EXPECT_TRUE(prefs->GetOnlineLoginPassword().IsEmpty());
}

// No get has moved the password yet, so it is still in the file when the reset comes. A reset that
// cleared only the credential store would let the next get bring it back.
TEST_F(SUserPrefsTest, ResetForgetsAPasswordLeftInThePreferences)
{
    auto prefs = Open();
    prefs->SetStringValue(U8("online_login_password"), U8("old"));
    ASSERT_TRUE(prefs->ResetOnlineLoginPassword());
    EXPECT_TRUE(prefs->GetOnlineLoginPassword().IsEmpty());
}

TEST(SUserPrefsFile, LivesInTheUserConfigurationFolder)
{
    ScopedEnvironment environment;
    // Guards against an unset HOME, because building a std::string from a null pointer is
    // undefined behaviour.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    // Only the absolute path is used. An empty or a relative value counts as not set and gives the
    // .config folder under the home folder.
    const struct
    {
        const char* value;
        std::string folder;
    } cases[] = {
        {"/srv/config", "/srv/config/Tunewright"},
        {"", home + "/.config/Tunewright"},
        {"relative/dir", home + "/.config/Tunewright"},
    };
    for (const auto& c : cases)
    {
        environment.Set("XDG_CONFIG_HOME", c.value);
        // DefaultFile follows the variable at each call: a path remembered from the first case
        // would fail the second.
        EXPECT_EQ(fs::path(c.folder) / "com.tunewright.CuesmithPro.plist", SUserPrefs::DefaultFile()) << c.value;
    }
}
