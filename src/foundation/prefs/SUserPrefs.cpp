/*
 * Gives typed access to the per-user settings on top of SPrefs, which holds them under the string
 * keys below. A plain setter passes its value to the base class and returns the result; boolean
 * and numeric getters go through BooleanOr, IntegerOr or DoubleOr, which supply the getter's own
 * default when the value is absent. Purge writes the same defaults into the settings, so the two
 * sets must change together. The online password takes another path: it lives in the credential
 * store given to the constructor, and reading or resetting it also deals with the key an older
 * version used in the file.
 */
#include "foundation/prefs/SUserPrefs.h"

namespace
{
// Keys of the settings, as stored in the file.
const SString k_auto_update(u"auto_update");
// The text of a key ties it to values already saved: after a change the old value is no longer
// found and the getter falls back to its default. Accessor names and key names do not always
// match, so look for an existing key here before adding one.
const SString k_ok_to_use_internet(u"ok_to_use_internet");
const SString k_show_wave(u"show_wave");
const SString k_auto_scroll(u"auto_scroll");
const SString k_auto_snap(u"auto_snap");
const SString k_curator_scope_owned_titles(u"curator_scope_owned_titles");
const SString k_curator_scope_store(u"curator_scope_store");
const SString k_curator_scope_ml_music(u"curator_scope_ml_music");
const SString k_curator_scope_sl_music(u"curator_scope_sl_music");
const SString k_show_QF_at_startup(u"show_QF_at_startup");
const SString k_show_timeline_with_new_document(u"show_timeline_with_new_document");
const SString k_online_remember_password(u"online_remember_password");
// Stored only as true; SetOnlineForgetPasswordPending removes the key to say false. Purge does not
// write it.
const SString k_online_forget_password_pending(u"online_forget_password_pending");
const SString k_allow_wide_layout(u"allow_wide_layout");
// The capital letter belongs to the stored key, so keep it although the neighbouring keys are in
// lower case.
const SString k_Show_consumer_cues(u"Show_consumer_cues");
const SString k_FCPX_tunewright_keyword(u"FCPX_tunewright_keyword");
const SString k_FCPX_create_library(u"FCPX_create_library");
const SString k_lib_copy_at_mount(u"lib_copy_at_mount");
const SString k_curator_scope_sound_fx(u"curator_scope_sound_fx");
const SString k_auto_audition(u"auto_audition");
const SString k_online_download_automatically(u"online_download_automatically");
const SString k_jukebox(u"jukebox");
const SString k_preview_with_timeline(u"preview_with_timeline");
const SString k_collapse_track_by_default(u"collapse_track_by_default");
const SString k_dont_show_store_connect(u"dont_show_store_connect");
const SString k_frame_rate(u"frame_rate");
const SString k_tell_user_once(u"tell_user_once");
const SString k_update_version(u"update_version");
const SString k_track_height_type(u"track_height_type");
const SString k_search_scope_1_type(u"search_scope_1_type");
const SString k_search_scope_2_type(u"search_scope_2_type");
const SString k_fcp_import_export_folder_type(u"fcp_import_export_folder_type");
const SString k_first_run_ui(u"first_run_ui");
const SString k_AppLink_Selected_Option(u"AppLink_Selected_Option");
const SString k_sound_device(u"sound_device");
const SString k_sound_buffer_size(u"sound_buffer_size");
const SString k_PremElem_folder_option(u"PremElem_folder_option");
const SString k_PremPro_folder_option(u"PremPro_folder_option");
const SString k_AfterEffects_folder_option(u"AfterEffects_folder_option");
const SString k_SonyVegas_folder_option(u"SonyVegas_folder_option");
const SString k_PremElem_sample_rate(u"PremElem_sample_rate");
const SString k_PremPro_sample_rate(u"PremPro_sample_rate");
const SString k_AfterEffects_sample_rate(u"AfterEffects_sample_rate");
const SString k_FCPX_sample_rate(u"FCPX_sample_rate");
const SString k_SonyVegas_sample_rate(u"SonyVegas_sample_rate");
const SString k_AfterEffects_bit_depth(u"AfterEffects_bit_depth");
const SString k_FCPX_bit_depth(u"FCPX_bit_depth");
const SString k_PremElem_file_type(u"PremElem_file_type");
const SString k_PremPro_file_type(u"PremPro_file_type");
const SString k_AfterEffects_file_type(u"AfterEffects_file_type");
const SString k_FCPX_file_type(u"FCPX_file_type");
const SString k_SonyVegas_file_type(u"SonyVegas_file_type");
const SString k_last_update_time(u"last_update_time");
const SString k_next_update_time(u"next_update_time");
// The 2 is part of the stored key; both QFDefaultLength accessors and Purge use this spelling.
const SString k_QF_default_length2(u"QF_default_length2");
const SString k_export_template_string(u"export_template_string");
const SString k_application_version_last_used(u"application_version_last_used");
const SString k_online_login_name(u"online_login_name");
const SString k_recently_used_files(u"recently_used_files");
const SString k_fcp_import_export_folder_path(u"fcp_import_export_folder_path");
const SString k_juce_window_positions(u"juce_window_positions");
const SString k_open_document(u"open_document");
const SString k_PremElem_export_path(u"PremElem_export_path");
const SString k_PremPro_export_path(u"PremPro_export_path");
const SString k_AfterEffects_export_path(u"AfterEffects_export_path");
const SString k_FCPX_export_path(u"FCPX_export_path");
const SString k_SonyVegas_export_path(u"SonyVegas_export_path");
const SString k_update_frequency(u"update_frequency");
const SString k_logging_window_toolbar_info(u"logging_window_toolbar_info");
const SString k_file_bar_splitter_position(u"file_bar_splitter_position");
const SString k_spotting_bar_splitter_position(u"spotting_bar_splitter_position");
const SString k_VisualStyle(u"VisualStyle");
const SString k_fcp_export_bit_Level(u"fcp_export_bit_Level");
const SString k_fcp_export_format(u"fcp_export_format");
const SString k_fcp_export_file_type(u"fcp_export_file_type");
const SString k_show_volume(u"show_volume");
const SString k_using_default_library_folder(u"using_default_library_folder");
const SString k_sound_compat_mode(u"sound_compat_mode");
const SString k_curator_scope_custom(u"curator_scope_custom");
const SString k_curator_scope_royalty_free(u"curator_scope_royalty_free");
const SString k_curator_scope_rights_managed(u"curator_scope_rights_managed");
const SString k_fcp_import_create_placeholder(u"fcp_import_create_placeholder");
const SString k_fcp_import_editing_points(u"fcp_import_editing_points");
const SString k_fcp_import_scoring_markers(u"fcp_import_scoring_markers");
const SString k_fcp_import_untyped_markers(u"fcp_import_untyped_markers");
const SString k_main_app_window_position(u"main_app_window_position");
const SString k_time_line_window_position(u"time_line_window_position");
const SString k_video_window_position(u"video_window_position");
const SString k_block_window_position(u"block_window_position");
const SString k_curator_window_position(u"curator_window_position");
// The password's former place in the settings file. No method here writes a password to it; it is
// read to move or hand over an old one, and then removed.
const SString k_online_login_password(u"online_login_password");
// Names the password's entry in the credential store, together with the application ID. The text
// equals the old file key above, but the two are independent: changing this one would leave a
// saved password behind under the old name.
const char* const kPasswordAccount = "online_login_password";

// Owns the shared instance. It is defined after the key constants, so at program exit it is
// destroyed before them and they outlive it.
std::unique_ptr<SUserPrefs> s_UserPrefsInstance;

} // namespace

// Creates the shared instance on the first call, and again on the first call after Delete. The
// pointer stays owned by this file, so callers must not delete it.
SUserPrefs* SUserPrefs::Get()
{
    if (!s_UserPrefsInstance)
        s_UserPrefsInstance = std::make_unique<SUserPrefs>(DefaultFile(), platform::CredentialStore::System());
    return s_UserPrefsInstance.get();
}

// Pointers obtained from Get are dangling after this call, so callers should ask Get again rather
// than keep one. Without an instance the call does nothing.
void SUserPrefs::Delete()
{
    s_UserPrefsInstance.reset();
}

// File and credential store come from the caller, so an instance can work on others than those Get
// chooses. The store must not be null, because the password methods use it without a test.
SUserPrefs::SUserPrefs(std::filesystem::path file, std::shared_ptr<platform::CredentialStore> credentials)
    : SPrefs(ePrefDomainUser, std::move(file)), m_Credentials(std::move(credentials))
{
}

// The file is named after the application ID, so an ID of "abc" would give "abc.plist" in the
// per-user folder. The same ID identifies the application in the credential store; changing it
// would therefore lose sight of both the settings and the password.
std::filesystem::path SUserPrefs::DefaultFile()
{
    return UserPreferencesFolder() / (Utf8(kApplicationID) + ".plist");
}

void SUserPrefs::Flush()
{
    // The base class is named explicitly, since a plain Flush() here would call this method again
    // without end.
    SPrefs::Flush();
}

// A stored value has to be exactly 1 to read as true. The marker for a missing value is tested
// first, so that an absent key gives byDefault instead of being judged as a number: with byDefault
// true, an absent key gives true and a stored 1 gives true.
bool SUserPrefs::BooleanOr(const SString& key, bool byDefault)
{
    const short stored = GetBooleanValue(key);
    return stored == SPrefsMissing::kBoolean ? byDefault : stored == 1;
}

// The marker for a missing value is itself a long, so a setting stored as exactly
// SPrefsMissing::kInteger cannot be told from an absent one and reads as the default. Callers of
// the integer setters must keep clear of that number.
long SUserPrefs::IntegerOr(const SString& key, long byDefault)
{
    const long stored = GetIntegerValue(key);
    return stored == SPrefsMissing::kInteger ? byDefault : stored;
}

// The comparison is exact, so a number merely close to the marker counts as stored. The marker has
// to compare equal to itself, which rules out NaN for SPrefsMissing::kDouble.
double SUserPrefs::DoubleOr(const SString& key, double byDefault)
{
    const double stored = GetDoubleValue(key);
    return stored == SPrefsMissing::kDouble ? byDefault : stored;
}

// Restores the defaults by writing them out, not by removing keys, so afterwards the getters find
// stored values and do not need their fallbacks. The values must agree with those fallbacks:
// frame_rate is 30 here and in GetFrameRate, for example. A new setting needs its default in both
// places.
bool SUserPrefs::Purge()
{
    const SRect emptyRect;
    {
        // The batch lasts until the closing brace. The inner block ends it before the password is
        // reset and before IsWritten is asked, so the answer comes after the whole set. The
        // results of the single setters are not collected.
        WriteBatch batch(*this);
        SetBooleanValue(k_auto_update, true);
        SetBooleanValue(k_ok_to_use_internet, true);
        SetBooleanValue(k_show_wave, true);
        SetBooleanValue(k_auto_scroll, true);
        SetBooleanValue(k_auto_snap, true);
        SetBooleanValue(k_curator_scope_owned_titles, true);
        SetBooleanValue(k_curator_scope_store, true);
        SetBooleanValue(k_curator_scope_ml_music, true);
        SetBooleanValue(k_curator_scope_sl_music, true);
        SetBooleanValue(k_show_QF_at_startup, true);
        SetBooleanValue(k_show_timeline_with_new_document, true);
        SetBooleanValue(k_online_remember_password, true);
        SetBooleanValue(k_allow_wide_layout, true);
        SetBooleanValue(k_Show_consumer_cues, true);
        SetBooleanValue(k_FCPX_tunewright_keyword, true);
        SetBooleanValue(k_FCPX_create_library, true);
        SetBooleanValue(k_lib_copy_at_mount, false);
        SetBooleanValue(k_curator_scope_sound_fx, false);
        SetBooleanValue(k_auto_audition, false);
        SetBooleanValue(k_online_download_automatically, false);
        SetBooleanValue(k_jukebox, false);
        SetBooleanValue(k_preview_with_timeline, false);
        SetBooleanValue(k_collapse_track_by_default, false);
        SetBooleanValue(k_dont_show_store_connect, false);
        SetIntegerValue(k_frame_rate, 30);
        SetIntegerValue(k_tell_user_once, 0);
        SetIntegerValue(k_update_version, 1);
        SetIntegerValue(k_track_height_type, 1);
        SetIntegerValue(k_search_scope_1_type, 5);
        SetIntegerValue(k_search_scope_2_type, 4);
        SetIntegerValue(k_fcp_import_export_folder_type, 0);
        SetIntegerValue(k_first_run_ui, 0);
        SetIntegerValue(k_AppLink_Selected_Option, 0);
        SetIntegerValue(k_sound_device, 0);
        SetIntegerValue(k_sound_buffer_size, 1);
        SetIntegerValue(k_PremElem_folder_option, 0);
        SetIntegerValue(k_PremPro_folder_option, 0);
        SetIntegerValue(k_AfterEffects_folder_option, 0);
        SetIntegerValue(k_SonyVegas_folder_option, 0);
        SetIntegerValue(k_PremElem_sample_rate, 3);
        SetIntegerValue(k_PremPro_sample_rate, 3);
        SetIntegerValue(k_AfterEffects_sample_rate, 3);
        SetIntegerValue(k_FCPX_sample_rate, 3);
        SetIntegerValue(k_SonyVegas_sample_rate, 3);
        SetIntegerValue(k_AfterEffects_bit_depth, 0);
        SetIntegerValue(k_FCPX_bit_depth, 0);
        // The five file types start at -1, not 0 like the folder options, in line with the
        // fallback of their getters.
        SetIntegerValue(k_PremElem_file_type, -1);
        SetIntegerValue(k_PremPro_file_type, -1);
        SetIntegerValue(k_AfterEffects_file_type, -1);
        SetIntegerValue(k_FCPX_file_type, -1);
        SetIntegerValue(k_SonyVegas_file_type, -1);
        SetDoubleValue(k_last_update_time, 0.0);
        SetDoubleValue(k_next_update_time, 0.0);
        SetDoubleValue(k_QF_default_length2, 30.0);
        // Text settings are emptied, not removed. The Reset methods for single text settings store
        // the same empty string.
        SetStringValue(k_export_template_string, SString());
        SetStringValue(k_application_version_last_used, SString());
        SetStringValue(k_online_login_name, SString());
        SetStringValue(k_recently_used_files, SString());
        SetStringValue(k_fcp_import_export_folder_path, SString());
        SetStringValue(k_juce_window_positions, SString());
        SetStringValue(k_open_document, SString());
        SetStringValue(k_PremElem_export_path, SString());
        SetStringValue(k_PremPro_export_path, SString());
        SetStringValue(k_AfterEffects_export_path, SString());
        SetStringValue(k_FCPX_export_path, SString());
        SetStringValue(k_SonyVegas_export_path, SString());
        // The keys from here to the end of the block have no getter or setter of their own in this
        // class's code below, so these lines are where their defaults are found.
        SetIntegerValue(k_update_frequency, 1);
        SetIntegerValue(k_logging_window_toolbar_info, -1);
        SetIntegerValue(k_file_bar_splitter_position, -1);
        SetIntegerValue(k_spotting_bar_splitter_position, -1);
        SetIntegerValue(k_VisualStyle, 1);
        SetIntegerValue(k_fcp_export_bit_Level, 0);
        SetIntegerValue(k_fcp_export_format, 3);
        SetIntegerValue(k_fcp_export_file_type, 1);
        SetBooleanValue(k_show_volume, false);
        SetBooleanValue(k_using_default_library_folder, true);
        SetBooleanValue(k_sound_compat_mode, false);
        SetBooleanValue(k_curator_scope_custom, true);
        SetBooleanValue(k_curator_scope_royalty_free, true);
        SetBooleanValue(k_curator_scope_rights_managed, true);
        SetBooleanValue(k_fcp_import_create_placeholder, true);
        SetBooleanValue(k_fcp_import_editing_points, true);
        SetBooleanValue(k_fcp_import_scoring_markers, true);
        SetBooleanValue(k_fcp_import_untyped_markers, false);
        // The five window positions all receive the same default-constructed rectangle.
        SetRectValue(k_main_app_window_position, emptyRect);
        SetRectValue(k_time_line_window_position, emptyRect);
        SetRectValue(k_video_window_position, emptyRect);
        SetRectValue(k_block_window_position, emptyRect);
        SetRectValue(k_curator_window_position, emptyRect);
    }
    // The password is not among the settings written above, so it needs its own step, which clears
    // both the credential store and the old file key. The result is not passed on: the return
    // value of Purge speaks for the settings alone.
    ResetOnlineLoginPassword();
    return IsWritten();
}

// The pattern of the plain setters: the value goes to the base class under its key, without a
// comparison with the old value or the default, and the returned bool is the base class's own
// report.
bool SUserPrefs::SetAutoUpdate(bool value)
{
    return SetBooleanValue(k_auto_update, value);
}

// The pattern of the plain getters: the second argument is what callers see until a value is
// stored. It has to equal the value Purge writes for the same key.
bool SUserPrefs::GetAutoUpdate()
{
    return BooleanOr(k_auto_update, true);
}

bool SUserPrefs::SetOKToUseInternet(bool value)
{
    return SetBooleanValue(k_ok_to_use_internet, value);
}

// An absent key counts as consent, so callers see true until a false has been stored.
bool SUserPrefs::GetOKToUseInternet()
{
    return BooleanOr(k_ok_to_use_internet, true);
}

bool SUserPrefs::SetShowWave(bool value)
{
    return SetBooleanValue(k_show_wave, value);
}

bool SUserPrefs::GetShowWave()
{
    return BooleanOr(k_show_wave, true);
}

bool SUserPrefs::SetAutoScroll(bool value)
{
    return SetBooleanValue(k_auto_scroll, value);
}

bool SUserPrefs::GetAutoScroll()
{
    return BooleanOr(k_auto_scroll, true);
}

bool SUserPrefs::SetAutoSnap(bool value)
{
    return SetBooleanValue(k_auto_snap, value);
}

bool SUserPrefs::GetAutoSnap()
{
    return BooleanOr(k_auto_snap, true);
}

bool SUserPrefs::SetCuratorScopeOwnedTitles(bool value)
{
    return SetBooleanValue(k_curator_scope_owned_titles, value);
}

// Of the five curator scopes with getters here, four fall back to true, and only
// GetCuratorScopeSoundFx falls back to false. Settings without these keys therefore start with
// four scopes on.
bool SUserPrefs::GetCuratorScopeOwnedTitles()
{
    return BooleanOr(k_curator_scope_owned_titles, true);
}

bool SUserPrefs::SetCuratorScopeStore(bool value)
{
    return SetBooleanValue(k_curator_scope_store, value);
}

bool SUserPrefs::GetCuratorScopeStore()
{
    return BooleanOr(k_curator_scope_store, true);
}

bool SUserPrefs::SetCuratorScopeMLMusic(bool value)
{
    return SetBooleanValue(k_curator_scope_ml_music, value);
}

bool SUserPrefs::GetCuratorScopeMLMusic()
{
    return BooleanOr(k_curator_scope_ml_music, true);
}

bool SUserPrefs::SetCuratorScopeSLMusic(bool value)
{
    return SetBooleanValue(k_curator_scope_sl_music, value);
}

bool SUserPrefs::GetCuratorScopeSLMusic()
{
    return BooleanOr(k_curator_scope_sl_music, true);
}

// This key has no setter beside it; in this code only Purge writes it, with the same true that
// serves as the fallback.
bool SUserPrefs::GetShowQFAtStartup()
{
    return BooleanOr(k_show_QF_at_startup, true);
}

bool SUserPrefs::SetShowTimelineWithNewDoc(bool value)
{
    return SetBooleanValue(k_show_timeline_with_new_document, value);
}

bool SUserPrefs::GetShowTimelineWithNewDoc()
{
    return BooleanOr(k_show_timeline_with_new_document, true);
}

// Records the choice and nothing more. Storing false does not remove a password already saved;
// that takes a call to ResetOnlineLoginPassword.
bool SUserPrefs::SetOnlineRememberPassword(bool value)
{
    return SetBooleanValue(k_online_remember_password, value);
}

bool SUserPrefs::GetOnlineRememberPassword()
{
    return BooleanOr(k_online_remember_password, true);
}

// Keeps the flag as presence or absence of the key: true writes it, false takes it away. No false
// is ever stored through this method.
bool SUserPrefs::SetOnlineForgetPasswordPending(bool value)
{
    // The order of the two halves matters. With no key present the first is true and the method
    // succeeds without a removal; with a key present the first is false and the result is that of
    // RemoveValue.
    if (!value)
        return !CopyValue(k_online_forget_password_pending).has_value() || RemoveValue(k_online_forget_password_pending);
    return SetBooleanValue(k_online_forget_password_pending, true);
}

// False is normally the fallback here, because the setter clears the flag by removing the key.
bool SUserPrefs::GetOnlineForgetPasswordPending()
{
    return BooleanOr(k_online_forget_password_pending, false);
}

bool SUserPrefs::SetAllowWideLayout(bool value)
{
    return SetBooleanValue(k_allow_wide_layout, value);
}

bool SUserPrefs::GetAllowWideLayout()
{
    return BooleanOr(k_allow_wide_layout, true);
}

bool SUserPrefs::SetShowConsumerCues(bool value)
{
    return SetBooleanValue(k_Show_consumer_cues, value);
}

bool SUserPrefs::GetShowConsumerCues()
{
    return BooleanOr(k_Show_consumer_cues, true);
}

bool SUserPrefs::SetFCPXTunewrightKeyword(bool value)
{
    return SetBooleanValue(k_FCPX_tunewright_keyword, value);
}

bool SUserPrefs::GetFCPXTunewrightKeyword()
{
    return BooleanOr(k_FCPX_tunewright_keyword, true);
}

bool SUserPrefs::SetFCPXCreateLibrary(bool value)
{
    return SetBooleanValue(k_FCPX_create_library, value);
}

bool SUserPrefs::GetFCPXCreateLibrary()
{
    return BooleanOr(k_FCPX_create_library, true);
}

bool SUserPrefs::SetLibCopyAtMount(bool value)
{
    return SetBooleanValue(k_lib_copy_at_mount, value);
}

// From here to GetDontShowStoreConnect the boolean getters fall back to false, so for these
// settings a missing key and a stored false look the same to callers.
bool SUserPrefs::GetLibCopyAtMount()
{
    return BooleanOr(k_lib_copy_at_mount, false);
}

bool SUserPrefs::SetCuratorScopeSoundFx(bool value)
{
    return SetBooleanValue(k_curator_scope_sound_fx, value);
}

bool SUserPrefs::GetCuratorScopeSoundFx()
{
    return BooleanOr(k_curator_scope_sound_fx, false);
}

bool SUserPrefs::SetAutoAudition(bool value)
{
    return SetBooleanValue(k_auto_audition, value);
}

bool SUserPrefs::GetAutoAudition()
{
    return BooleanOr(k_auto_audition, false);
}

bool SUserPrefs::SetOnlineDownloadAutomatically(bool value)
{
    return SetBooleanValue(k_online_download_automatically, value);
}

bool SUserPrefs::GetOnlineDownloadAutomatically()
{
    return BooleanOr(k_online_download_automatically, false);
}

bool SUserPrefs::SetJukebox(bool value)
{
    return SetBooleanValue(k_jukebox, value);
}

bool SUserPrefs::GetJukebox()
{
    return BooleanOr(k_jukebox, false);
}

bool SUserPrefs::SetPreviewWithTimeline(bool value)
{
    return SetBooleanValue(k_preview_with_timeline, value);
}

bool SUserPrefs::GetPreviewWithTimeline()
{
    return BooleanOr(k_preview_with_timeline, false);
}

bool SUserPrefs::SetCollapseTrackByDefault(bool value)
{
    return SetBooleanValue(k_collapse_track_by_default, value);
}

bool SUserPrefs::GetCollapseTrackByDefault()
{
    return BooleanOr(k_collapse_track_by_default, false);
}

bool SUserPrefs::SetDontShowStoreConnect(bool value)
{
    return SetBooleanValue(k_dont_show_store_connect, value);
}

bool SUserPrefs::GetDontShowStoreConnect()
{
    return BooleanOr(k_dont_show_store_connect, false);
}

// The number is passed on without a range check here, and GetFrameRate hands it back as it finds
// it, so the caller is responsible for a usable rate.
bool SUserPrefs::SetFrameRate(long value)
{
    return SetIntegerValue(k_frame_rate, value);
}

// A stored 25 comes back as 25; an absent key gives 30.
long SUserPrefs::GetFrameRate()
{
    return IntegerOr(k_frame_rate, 30);
}

// Replaces the whole number and merges nothing with the earlier one. A caller that changes a
// single flag has to read the value with GetTellUserOnceFlags first and pass the others along, or
// they are lost.
bool SUserPrefs::SetTellUserOnceFlags(long value)
{
    return SetIntegerValue(k_tell_user_once, value);
}

long SUserPrefs::GetTellUserOnceFlags()
{
    return IntegerOr(k_tell_user_once, 0);
}

bool SUserPrefs::SetUpdateVersion(long value)
{
    return SetIntegerValue(k_update_version, value);
}

long SUserPrefs::GetUpdateVersion()
{
    return IntegerOr(k_update_version, 1);
}

bool SUserPrefs::SetTrackHeightType(long value)
{
    return SetIntegerValue(k_track_height_type, value);
}

long SUserPrefs::GetTrackHeightType()
{
    return IntegerOr(k_track_height_type, 1);
}

bool SUserPrefs::SetSearch1Type(long value)
{
    return SetIntegerValue(k_search_scope_1_type, value);
}

long SUserPrefs::GetSearch1Type()
{
    return IntegerOr(k_search_scope_1_type, 5);
}

bool SUserPrefs::SetSearch2Type(long value)
{
    return SetIntegerValue(k_search_scope_2_type, value);
}

// The fallback is 4, whereas GetSearch1Type uses 5, so the two searches differ until something is
// stored. Keep them apart when changing either default.
long SUserPrefs::GetSearch2Type()
{
    return IntegerOr(k_search_scope_2_type, 4);
}

// Reads the key whose name covers import as well as export, as GetFCPExportFolderPath does for the
// path. In this code only Purge writes it, as 0.
long SUserPrefs::GetFCPExportFolderType()
{
    return IntegerOr(k_fcp_import_export_folder_type, 0);
}

bool SUserPrefs::SetFirstRunUI(long value)
{
    return SetIntegerValue(k_first_run_ui, value);
}

// Purge writes the same 0, so after a purge this setting is back in the state of a new settings
// file.
long SUserPrefs::GetFirstRunUI()
{
    return IntegerOr(k_first_run_ui, 0);
}

bool SUserPrefs::SetAppLinkSelectedOption(long value)
{
    return SetIntegerValue(k_AppLink_Selected_Option, value);
}

long SUserPrefs::GetAppLinkSelectedOption()
{
    return IntegerOr(k_AppLink_Selected_Option, 0);
}

// No getter stands beside this setter, so the 0 in Purge is the only default given here. A getter
// added later should fall back to the same number.
bool SUserPrefs::SetSoundDevice(long value)
{
    return SetIntegerValue(k_sound_device, value);
}

// Like the sound device, this has its default in Purge only, but there it is 1 and not 0.
bool SUserPrefs::SetSoundBufferSize(long value)
{
    return SetIntegerValue(k_sound_buffer_size, value);
}

// Without a setter beside it, this gives 0 unless the settings already hold another number from
// elsewhere.
long SUserPrefs::GetPremElemFolderOption()
{
    return IntegerOr(k_PremElem_folder_option, 0);
}

bool SUserPrefs::SetPremProFolderOption(long value)
{
    return SetIntegerValue(k_PremPro_folder_option, value);
}

long SUserPrefs::GetPremProFolderOption()
{
    return IntegerOr(k_PremPro_folder_option, 0);
}

bool SUserPrefs::SetAfterEffectsFolderOption(long value)
{
    return SetIntegerValue(k_AfterEffects_folder_option, value);
}

long SUserPrefs::GetAfterEffectsFolderOption()
{
    return IntegerOr(k_AfterEffects_folder_option, 0);
}

bool SUserPrefs::SetSonyVegasFolderOption(long value)
{
    return SetIntegerValue(k_SonyVegas_folder_option, value);
}

long SUserPrefs::GetSonyVegasFolderOption()
{
    return IntegerOr(k_SonyVegas_folder_option, 0);
}

// The stored number is returned as it is; nothing here converts it to a rate. All five sample-rate
// getters fall back to 3, in step with Purge.
long SUserPrefs::GetPremElemSampleRate()
{
    return IntegerOr(k_PremElem_sample_rate, 3);
}

bool SUserPrefs::SetPremProSampleRate(long value)
{
    return SetIntegerValue(k_PremPro_sample_rate, value);
}

long SUserPrefs::GetPremProSampleRate()
{
    return IntegerOr(k_PremPro_sample_rate, 3);
}

bool SUserPrefs::SetAfterEffectsSampleRate(long value)
{
    return SetIntegerValue(k_AfterEffects_sample_rate, value);
}

long SUserPrefs::GetAfterEffectsSampleRate()
{
    return IntegerOr(k_AfterEffects_sample_rate, 3);
}

bool SUserPrefs::SetFCPXSampleRate(long value)
{
    return SetIntegerValue(k_FCPX_sample_rate, value);
}

long SUserPrefs::GetFCPXSampleRate()
{
    return IntegerOr(k_FCPX_sample_rate, 3);
}

bool SUserPrefs::SetSonyVegasSampleRate(long value)
{
    return SetIntegerValue(k_SonyVegas_sample_rate, value);
}

long SUserPrefs::GetSonyVegasSampleRate()
{
    return IntegerOr(k_SonyVegas_sample_rate, 3);
}

// Both bit-depth getters fall back to 0, and in this code their keys are written by Purge alone.
long SUserPrefs::GetAfterEffectsBitDepth()
{
    return IntegerOr(k_AfterEffects_bit_depth, 0);
}

long SUserPrefs::GetFCPXBitDepth()
{
    return IntegerOr(k_FCPX_bit_depth, 0);
}

bool SUserPrefs::SetPremElemFileType(long value)
{
    return SetIntegerValue(k_PremElem_file_type, value);
}

// An absent key and a purged one both give -1. A result of 0 therefore means that 0 was really
// stored, so it must not be treated as "not set". The same holds for the other file-type getters.
long SUserPrefs::GetPremElemFileType()
{
    return IntegerOr(k_PremElem_file_type, -1);
}

bool SUserPrefs::SetPremProFileType(long value)
{
    return SetIntegerValue(k_PremPro_file_type, value);
}

long SUserPrefs::GetPremProFileType()
{
    return IntegerOr(k_PremPro_file_type, -1);
}

bool SUserPrefs::SetAfterEffectsFileType(long value)
{
    return SetIntegerValue(k_AfterEffects_file_type, value);
}

long SUserPrefs::GetAfterEffectsFileType()
{
    return IntegerOr(k_AfterEffects_file_type, -1);
}

bool SUserPrefs::SetFCPXFileType(long value)
{
    return SetIntegerValue(k_FCPX_file_type, value);
}

long SUserPrefs::GetFCPXFileType()
{
    return IntegerOr(k_FCPX_file_type, -1);
}

bool SUserPrefs::SetSonyVegasFileType(long value)
{
    return SetIntegerValue(k_SonyVegas_file_type, value);
}

long SUserPrefs::GetSonyVegasFileType()
{
    return IntegerOr(k_SonyVegas_file_type, -1);
}

// The number of seconds is stored unconverted, and this code fixes no starting point for the
// count. Callers that compare it with the next update time must use the same starting point for
// both.
bool SUserPrefs::SetLastUpdateTime(double seconds)
{
    return SetDoubleValue(k_last_update_time, seconds);
}

double SUserPrefs::GetLastUpdateTime()
{
    return DoubleOr(k_last_update_time, 0.0);
}

bool SUserPrefs::SetNextUpdateTime(double seconds)
{
    return SetDoubleValue(k_next_update_time, seconds);
}

// The fallback 0.0 cannot be told from a stored 0.0, so callers must take it as "no time set", as
// with GetLastUpdateTime.
double SUserPrefs::GetNextUpdateTime()
{
    return DoubleOr(k_next_update_time, 0.0);
}

bool SUserPrefs::SetQFDefaultLength(double seconds)
{
    return SetDoubleValue(k_QF_default_length2, seconds);
}

// The fallback is 30 seconds. It only happens to match the number used for the frame rate; the two
// defaults are independent.
double SUserPrefs::GetQFDefaultLength()
{
    return DoubleOr(k_QF_default_length2, 30.0);
}

bool SUserPrefs::SetExportTemplateString(const SString& value)
{
    return SetStringValue(k_export_template_string, value);
}

// Text getters have no counterpart to BooleanOr: whatever GetStringValue gives for a missing key
// goes straight to the caller.
SString SUserPrefs::GetExportTemplateString()
{
    return GetStringValue(k_export_template_string);
}

// Stores an empty string, so the key stays in the settings. The other text Reset methods work the
// same way; ResetOnlineLoginPassword does not, since it removes its entries.
bool SUserPrefs::ResetExportTemplateString()
{
    return SetStringValue(k_export_template_string, SString());
}

bool SUserPrefs::SetApplicationVersionLastUsed(const SString& value)
{
    return SetStringValue(k_application_version_last_used, value);
}

bool SUserPrefs::ResetApplicationVersionLastUsed()
{
    return SetStringValue(k_application_version_last_used, SString());
}

bool SUserPrefs::SetOnlineLoginName(const SString& value)
{
    return SetStringValue(k_online_login_name, value);
}

// The login name is an ordinary setting, unlike the password. Resetting one leaves the other in
// place, so forgetting an account completely takes both ResetOnlineLoginName and
// ResetOnlineLoginPassword.
SString SUserPrefs::GetOnlineLoginName()
{
    return GetStringValue(k_online_login_name);
}

bool SUserPrefs::ResetOnlineLoginName()
{
    return SetStringValue(k_online_login_name, SString());
}

// A single string holds the whole value and each call replaces it. To add a file, a caller must
// pass the earlier ones again, in whatever form it expects to read back from GetRecentlyUsedFiles.
bool SUserPrefs::SetRecentlyUsedFiles(const SString& value)
{
    return SetStringValue(k_recently_used_files, value);
}

SString SUserPrefs::GetRecentlyUsedFiles()
{
    return GetStringValue(k_recently_used_files);
}

bool SUserPrefs::ResetRecentlyUsedFiles()
{
    return SetStringValue(k_recently_used_files, SString());
}

SString SUserPrefs::GetFCPExportFolderPath()
{
    return GetStringValue(k_fcp_import_export_folder_path);
}

bool SUserPrefs::ResetFCPExportFolderPath()
{
    return SetStringValue(k_fcp_import_export_folder_path, SString());
}

// The string is stored without being interpreted. It is separate from the window rectangles that
// Purge resets under their own keys, so a change here does not affect those.
bool SUserPrefs::SetJuceWindowPositions(const SString& value)
{
    return SetStringValue(k_juce_window_positions, value);
}

SString SUserPrefs::GetJuceWindowPositions()
{
    return GetStringValue(k_juce_window_positions);
}

bool SUserPrefs::ResetJuceWindowPositions()
{
    return SetStringValue(k_juce_window_positions, SString());
}

// In this code the key only receives an empty string, here and in Purge.
bool SUserPrefs::ResetOpenDocumentMessage()
{
    return SetStringValue(k_open_document, SString());
}

// The export folder accessors use the keys ending in _export_path. The folder options are separate
// numbers under their own keys, so setting one never updates the other.
SString SUserPrefs::GetPremElemExportFolder()
{
    return GetStringValue(k_PremElem_export_path);
}

bool SUserPrefs::ResetPremElemExportFolder()
{
    return SetStringValue(k_PremElem_export_path, SString());
}

bool SUserPrefs::SetPremProExportFolder(const SString& value)
{
    return SetStringValue(k_PremPro_export_path, value);
}

SString SUserPrefs::GetPremProExportFolder()
{
    return GetStringValue(k_PremPro_export_path);
}

bool SUserPrefs::ResetPremProExportFolder()
{
    return SetStringValue(k_PremPro_export_path, SString());
}

bool SUserPrefs::SetAfterEffectsExportFolder(const SString& value)
{
    return SetStringValue(k_AfterEffects_export_path, value);
}

SString SUserPrefs::GetAfterEffectsExportFolder()
{
    return GetStringValue(k_AfterEffects_export_path);
}

bool SUserPrefs::ResetAfterEffectsExportFolder()
{
    return SetStringValue(k_AfterEffects_export_path, SString());
}

// Empties the path as Purge does; this key has no other writer in this code.
bool SUserPrefs::ResetFCPXExportFolder()
{
    return SetStringValue(k_FCPX_export_path, SString());
}

bool SUserPrefs::SetSonyVegasExportFolder(const SString& value)
{
    return SetStringValue(k_SonyVegas_export_path, value);
}

SString SUserPrefs::GetSonyVegasExportFolder()
{
    return GetStringValue(k_SonyVegas_export_path);
}

bool SUserPrefs::ResetSonyVegasExportFolder()
{
    return SetStringValue(k_SonyVegas_export_path, SString());
}

// The password goes to the credential store only. Application ID and account name must be the same
// pair that GetOnlineLoginPassword and ResetOnlineLoginPassword use, or the entry could be neither
// found nor removed. Any result other than ok gives false. An old password in the settings file is
// left alone here; the methods below take care of it.
bool SUserPrefs::SetOnlineLoginPassword(const SString& password)
{
    return m_Credentials->Store(Utf8(kApplicationID), kPasswordAccount, Utf8(password)) ==
           platform::CredentialResult::ok;
}

SString SUserPrefs::GetOnlineLoginPassword()
{
    // The credential store comes first: when it has an entry, the old file key is not even read,
    // so a password saved there wins over an older one in the file.
    if (const auto stored = m_Credentials->Find(Utf8(kApplicationID), kPasswordAccount))
    {
        SString password;
        password.AssignMultiByteString(stored->c_str());
        return password;
    }
    // An older version kept the password in the preferences. It moves to the credential store;
    // it leaves the file even when no credential store runs, so no secret stays on disk in a
    // settings file (it is then not remembered, and the user enters it again next time).
    const SString legacy = GetStringValue(k_online_login_password);
    // Callers get the same empty string whether no password was ever saved or an empty one stands
    // in the file.
    if (legacy.IsEmpty())
        return SString();
    // The result is not tested, because the removal follows either way. The copy in legacy still
    // serves this one call after the key is gone; a later call finds the password only if the
    // credential store accepted it.
    SetOnlineLoginPassword(legacy);
    RemoveValue(k_online_login_password);
    return legacy;
}

// Hands over an old password from the settings file and removes it there, without asking or
// filling the credential store. That is the difference from GetOnlineLoginPassword: here the
// caller decides what becomes of it, and a second call no longer finds the old value once the
// removal has succeeded.
SString SUserPrefs::TakeOldOnlineLoginPassword()
{
    const SString old = GetStringValue(k_online_login_password);
    // Tests for the presence of the key, not for text in it, so a stored empty value is removed as
    // well. The value was copied into old beforehand, since it cannot be read after the removal.
    if (CopyValue(k_online_login_password))
        RemoveValue(k_online_login_password);
    return old;
}

// Clears both places a password can be in, the old file key and the credential store. The return
// value covers the credential store only.
bool SUserPrefs::ResetOnlineLoginPassword()
{
    // A password an older version left in the file goes too, or the next read would bring it back.
    if (CopyValue(k_online_login_password))
        RemoveValue(k_online_login_password);
    const auto result = m_Credentials->Remove(Utf8(kApplicationID), kPasswordAccount);
    // An entry that was not there counts as success, because the aim is that none remains. Calling
    // this twice, or before any password was saved, is therefore no error.
    return result == platform::CredentialResult::ok || result == platform::CredentialResult::notFound;
}

// Says whether the credential store can be used, not whether the user wants it; that choice is in
// GetOnlineRememberPassword, so a caller about to save a password needs both answers.
bool SUserPrefs::CanRememberPassword()
{
    return m_Credentials->IsAvailable();
}
