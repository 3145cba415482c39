#pragma once

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "foundation/text/SString.h"

/**
    Facts about the running application: product name and short code (stored by the shell at
    launch), the prefix of exported file names, the application mode, the run-mode record and
    the version.
*/
class SAppInfoBase
{
public:
    SAppInfoBase();
    SAppInfoBase(const SAppInfoBase&) = delete;
    SAppInfoBase& operator=(const SAppInfoBase&) = delete;
    virtual ~SAppInfoBase();

    /** The version text, such as "6.0.8". */
    virtual SString GetVersionString() const = 0;
    /** The application's four-character creator code. */
    virtual SString GetCreator() const = 0;

    /** The version as a number: first + second / 10 + third / 100 of the dotted parts' leading
        integers, so 6.0.8 gives 6.08 and 6.10.2 gives 7.02. */
    double GetVersion() const;

    const SString& GetProductName() const { return m_sProductName; }
    void SetProductName(const SString& name) { m_sProductName = name; }
    const SString& GetProductShortCode() const { return m_sProductShortCode; }
    void SetProductShortCode(const SString& code) { m_sProductShortCode = code; }
    const SString& GetExportFilePrefix() const { return m_sExportFilePrefix; }
    long GetAppMode() const { return m_lAppMode; }
    void SetAppMode(long mode) { m_lAppMode = mode; }
    SBitFlags& GetFlags() { return m_Flags; }
    const SRunModeInfo& GetRunModeInfo() const { return m_RunModeInfo; }
    void SetRunModeInfo(const SRunModeInfo& info) { m_RunModeInfo = info; }

    /** The dotted-version arithmetic of GetVersion applied to any version text. */
    static double VersionNumber(const SString& version);

protected:
    SString m_sProductName;
    SString m_sProductShortCode;
    SString m_sExportFilePrefix;
    long m_lAppMode = 0;
    SBitFlags m_Flags;
    SRunModeInfo m_RunModeInfo;
};

/** The application-info singleton of this platform. */
class SAppInfo : public SAppInfoBase
{
public:
    /** The singleton, created on first use. */
    static SAppInfo* Get();
    /** Deletes the singleton (at quit). */
    static void Destroy();

    /** The application's version: the one the shell sets, else the version of this build. */
    SString GetVersionString() const override;
    /** This platform knows no creator codes: always "????", the code of an unknown creator. */
    SString GetCreator() const override;

    /** Set by the shell from the toolkit application's version. */
    void SetVersionString(const SString& version) { m_sVersion = version; }

private:
    SString m_sVersion;
};
