#pragma once
// The current user's settings: one typed Set/Get pair per setting, each with its default.

#include <memory>

#include "foundation/prefs/SPrefs.h"
#include "platform/credentials/CredentialStore.h"

/**
    The per-user preferences, kept in $XDG_CONFIG_HOME/Tunewright/<application id>.plist and
    written through at once. A getter turns a missing value into the setting's default; text
    settings read empty when missing and have a Reset that writes the empty text.

    The remembered store password is never kept in the preferences: it lives in the credential
    store (the Secret Service). Without one, the password cannot be remembered and
    SetOnlineLoginPassword returns false.
*/
class SUserPrefs : public SPrefs
{
public:
    /** The singleton, created on first use over the standard file and the system credential store. */
    static SUserPrefs* Get();
    /** Deletes the singleton (at quit). */
    static void Delete();

    /** A store over the given file and credential store. */
    SUserPrefs(std::filesystem::path file, std::shared_ptr<platform::CredentialStore> credentials);

    /** The standard file of the per-user preferences. */
    static std::filesystem::path DefaultFile();

    void Flush() override;
    /** Writes the reset value of every setting and forgets the remembered password. */
    virtual bool Purge();

    // Booleans
    bool SetAutoUpdate(bool value);
    bool GetAutoUpdate();
    bool SetOKToUseInternet(bool value);
    bool GetOKToUseInternet();
    bool SetShowWave(bool value);
    bool GetShowWave();
    bool SetAutoScroll(bool value);
    bool GetAutoScroll();
    bool SetAutoSnap(bool value);
    bool GetAutoSnap();
    bool SetCuratorScopeOwnedTitles(bool value);
    bool GetCuratorScopeOwnedTitles();
    bool SetCuratorScopeStore(bool value);
    bool GetCuratorScopeStore();
    bool SetCuratorScopeMLMusic(bool value);
    bool GetCuratorScopeMLMusic();
    bool SetCuratorScopeSLMusic(bool value);
    bool GetCuratorScopeSLMusic();
    bool GetShowQFAtStartup();
    bool SetShowTimelineWithNewDoc(bool value);
    bool GetShowTimelineWithNewDoc();
    bool SetOnlineRememberPassword(bool value);
    bool GetOnlineRememberPassword();
    /** Set while a forget of the remembered password has been asked of the credential store
        and not yet done ("online_forget_password_pending"), so that a quit before the store
        answered leaves it for the next start; clearing it removes the key. */
    bool SetOnlineForgetPasswordPending(bool value);
    bool GetOnlineForgetPasswordPending();
    bool SetAllowWideLayout(bool value);
    bool GetAllowWideLayout();
    bool SetShowConsumerCues(bool value);
    bool GetShowConsumerCues();
    bool SetFCPXTunewrightKeyword(bool value);
    bool GetFCPXTunewrightKeyword();
    bool SetFCPXCreateLibrary(bool value);
    bool GetFCPXCreateLibrary();
    bool SetLibCopyAtMount(bool value);
    bool GetLibCopyAtMount();
    bool SetCuratorScopeSoundFx(bool value);
    bool GetCuratorScopeSoundFx();
    bool SetAutoAudition(bool value);
    bool GetAutoAudition();
    bool SetOnlineDownloadAutomatically(bool value);
    bool GetOnlineDownloadAutomatically();
    bool SetJukebox(bool value);
    bool GetJukebox();
    bool SetPreviewWithTimeline(bool value);
    bool GetPreviewWithTimeline();
    bool SetCollapseTrackByDefault(bool value);
    bool GetCollapseTrackByDefault();
    bool SetDontShowStoreConnect(bool value);
    bool GetDontShowStoreConnect();

    // Integers
    bool SetFrameRate(long value);
    long GetFrameRate();
    bool SetTellUserOnceFlags(long value);
    long GetTellUserOnceFlags();
    bool SetUpdateVersion(long value);
    long GetUpdateVersion();
    bool SetTrackHeightType(long value);
    long GetTrackHeightType();
    bool SetSearch1Type(long value);
    long GetSearch1Type();
    bool SetSearch2Type(long value);
    long GetSearch2Type();
    long GetFCPExportFolderType();
    bool SetFirstRunUI(long value);
    long GetFirstRunUI();
    bool SetAppLinkSelectedOption(long value);
    long GetAppLinkSelectedOption();
    bool SetSoundDevice(long value);
    bool SetSoundBufferSize(long value);
    long GetPremElemFolderOption();
    bool SetPremProFolderOption(long value);
    long GetPremProFolderOption();
    bool SetAfterEffectsFolderOption(long value);
    long GetAfterEffectsFolderOption();
    bool SetSonyVegasFolderOption(long value);
    long GetSonyVegasFolderOption();
    long GetPremElemSampleRate();
    bool SetPremProSampleRate(long value);
    long GetPremProSampleRate();
    bool SetAfterEffectsSampleRate(long value);
    long GetAfterEffectsSampleRate();
    bool SetFCPXSampleRate(long value);
    long GetFCPXSampleRate();
    bool SetSonyVegasSampleRate(long value);
    long GetSonyVegasSampleRate();
    long GetAfterEffectsBitDepth();
    long GetFCPXBitDepth();
    bool SetPremElemFileType(long value);
    long GetPremElemFileType();
    bool SetPremProFileType(long value);
    long GetPremProFileType();
    bool SetAfterEffectsFileType(long value);
    long GetAfterEffectsFileType();
    bool SetFCPXFileType(long value);
    long GetFCPXFileType();
    bool SetSonyVegasFileType(long value);
    long GetSonyVegasFileType();

    // Times in seconds
    bool SetLastUpdateTime(double seconds);
    double GetLastUpdateTime();
    bool SetNextUpdateTime(double seconds);
    double GetNextUpdateTime();
    bool SetQFDefaultLength(double seconds);
    double GetQFDefaultLength();

    // Texts (empty by default)
    bool SetExportTemplateString(const SString& value);
    SString GetExportTemplateString();
    bool ResetExportTemplateString();
    bool SetApplicationVersionLastUsed(const SString& value);
    bool ResetApplicationVersionLastUsed();
    bool SetOnlineLoginName(const SString& value);
    SString GetOnlineLoginName();
    bool ResetOnlineLoginName();
    bool SetRecentlyUsedFiles(const SString& value);
    SString GetRecentlyUsedFiles();
    bool ResetRecentlyUsedFiles();
    SString GetFCPExportFolderPath();
    bool ResetFCPExportFolderPath();
    bool SetJuceWindowPositions(const SString& value);
    SString GetJuceWindowPositions();
    bool ResetJuceWindowPositions();
    bool ResetOpenDocumentMessage();
    SString GetPremElemExportFolder();
    bool ResetPremElemExportFolder();
    bool SetPremProExportFolder(const SString& value);
    SString GetPremProExportFolder();
    bool ResetPremProExportFolder();
    bool SetAfterEffectsExportFolder(const SString& value);
    SString GetAfterEffectsExportFolder();
    bool ResetAfterEffectsExportFolder();
    bool ResetFCPXExportFolder();
    bool SetSonyVegasExportFolder(const SString& value);
    SString GetSonyVegasExportFolder();
    bool ResetSonyVegasExportFolder();

    // The remembered store password, kept in the credential store.
    /** Stores the (already protected) password; false when it could not be remembered. */
    bool SetOnlineLoginPassword(const SString& password);
    /**
        The remembered password, or the empty text. A password that an older version left in
        the preferences is moved to the credential store here and removed from the file.
    */
    SString GetOnlineLoginPassword();
    /** Forgets the remembered password. */
    /** The password an older version kept in "online_login_password", as it stands there; the key is removed. */
    SString TakeOldOnlineLoginPassword();
    bool ResetOnlineLoginPassword();
    /** Whether a password can be remembered at all (a credential store is running). */
    bool CanRememberPassword();

private:
    bool BooleanOr(const SString& key, bool byDefault);
    long IntegerOr(const SString& key, long byDefault);
    double DoubleOr(const SString& key, double byDefault);

    std::shared_ptr<platform::CredentialStore> m_Credentials;
};
