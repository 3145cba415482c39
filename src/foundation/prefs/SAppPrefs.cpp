/*
 * Maps each shared setting to a fixed key and passes it to the typed getters and setters of
 * SPrefs, which read the file on every call. Flag getters replace the missing marker with a
 * default chosen per setting. The singleton keeps a plain pointer to the user's own store and
 * follows it for keys the file lacks, so that store must outlive the last read here.
 */
#include "foundation/prefs/SAppPrefs.h"

#include "foundation/prefs/SUserPrefs.h"

namespace
{
const SString k_is_first_run(u"is_first_run");
const SString k_strict_export_naming(u"strict_export_naming");
const SString k_embed_project_data_in_exported_files(u"embed_project_data_in_exported_files");
const SString k_affiliate(u"affiliate");
const SString k_date_first_run(u"date_first_run");
const SString k_is_consumer_app(u"is_consumer_app");
const SString k_is_driver_blacklisted(u"is_driver_blacklisted");

std::unique_ptr<SAppPrefs> s_AppPrefsInstance;

// The store answers 1, 0 or -1, and -1 also covers a value of another kind. With a default of
// true, -1 gives true but a stored 0 still gives false.
bool BooleanOr(SPrefs& prefs, const SString& key, bool byDefault)
{
    const short stored = prefs.GetBooleanValue(key);
    return stored == SPrefsMissing::kBoolean ? byDefault : stored == 1;
}
} // namespace

SAppPrefs* SAppPrefs::Get()
{
    if (!s_AppPrefsInstance)
        s_AppPrefsInstance = std::make_unique<SAppPrefs>(DefaultFile(), SUserPrefs::Get());
    return s_AppPrefsInstance.get();
}

void SAppPrefs::Delete()
{
    s_AppPrefsInstance.reset();
}

SAppPrefs::SAppPrefs(std::filesystem::path file, SPrefs* userDomain)
    : SPrefs(ePrefDomainAllUsers, std::move(file), userDomain)
{
}

std::filesystem::path SAppPrefs::DefaultFile()
{
    const char* id = kApplicationID.GetMultiByteString();
    return SharedPreferencesFolder() / (std::string(id != nullptr ? id : "") + ".plist");
}

void SAppPrefs::Flush()
{
    // The base writes only pending per-user changes, and this domain never has any.
    SPrefs::Flush();
}

bool SAppPrefs::Purge()
{
    // Each setter stands left of && so that it runs even after an earlier one failed. Values are
    // written rather than keys removed, because a removed key would be looked for in the user's
    // own store and copied back.
    bool written = SetFirstRun(true);
    written = SetStrictExportNaming(true) && written;
    written = SetEmbedProjectDataInExportedFiles(true) && written;
    written = ResetAffiliate() && written;
    written = ResetDateFirstRun() && written;
    written = SetBlacklistedDriver(false) && written;
    return written;
}

bool SAppPrefs::SetFirstRun(bool firstRun)
{
    return SetBooleanValue(k_is_first_run, firstRun);
}

bool SAppPrefs::GetFirstRun()
{
    return BooleanOr(*this, k_is_first_run, true);
}

bool SAppPrefs::SetStrictExportNaming(bool strict)
{
    return SetBooleanValue(k_strict_export_naming, strict);
}

bool SAppPrefs::GetStrictExportNaming()
{
    return BooleanOr(*this, k_strict_export_naming, true);
}

bool SAppPrefs::SetEmbedProjectDataInExportedFiles(bool embed)
{
    return SetBooleanValue(k_embed_project_data_in_exported_files, embed);
}

bool SAppPrefs::GetEmbedProjectDataInExportedFiles()
{
    return BooleanOr(*this, k_embed_project_data_in_exported_files, true);
}

bool SAppPrefs::SetAffiliate(const SString& affiliate)
{
    return SetStringValue(k_affiliate, affiliate);
}

SString SAppPrefs::GetAffiliate()
{
    return GetStringValue(k_affiliate);
}

bool SAppPrefs::ResetAffiliate()
{
    return SetStringValue(k_affiliate, SString());
}

bool SAppPrefs::SetDateFirstRun(const SString& date)
{
    return SetStringValue(k_date_first_run, date);
}

SString SAppPrefs::GetDateFirstRun()
{
    return GetStringValue(k_date_first_run);
}

bool SAppPrefs::ResetDateFirstRun()
{
    // The key stays present with empty text, so an older date in the user's store cannot come
    // back.
    return SetStringValue(k_date_first_run, SString());
}

bool SAppPrefs::SetConsumerApp(bool consumer)
{
    return SetBooleanValue(k_is_consumer_app, consumer);
}

bool SAppPrefs::GetConsumerApp()
{
    return BooleanOr(*this, k_is_consumer_app, false);
}

bool SAppPrefs::SetBlacklistedDriver(bool blacklisted)
{
    return SetBooleanValue(k_is_driver_blacklisted, blacklisted);
}

bool SAppPrefs::GetBlacklistedDriver()
{
    // Without a stored flag the driver counts as usable.
    return BooleanOr(*this, k_is_driver_blacklisted, false);
}
