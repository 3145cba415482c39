/*
 * Builds one event parameter by parameter and sends it through the installed bridge. The steps
 * that return a bool ask MayRun first and report trouble through Fail, so the first error stays in
 * m_lErrStatus and blocks what follows; nothing here resets it. Create has to come before the
 * parameters and the send.
 */
#include "project/fcp/MAppleEvent.h"

namespace
{
constexpr long kParamErr = -50;
constexpr long kMAppleEventFileNotFound = -43;
} // namespace

bool MAppleEvent::Fail(long error)
{
    if (m_lErrStatus == 0)
        m_lErrStatus = error;
    return false;
}

bool MAppleEvent::MayRun(bool needsEvent)
{
    if (m_lErrStatus != 0)
        return false;
    // A step taken before Create is an error of its own: Fail records -50 and its false becomes
    // the answer.
    return !needsEvent || m_bCreated || Fail(kParamErr);
}

bool MAppleEvent::Create(std::uint32_t eventID, std::uint32_t eventClass, std::uint32_t destSignature)
{
    if (!MayRun(false))
        return false;
    m_Event = MAppleEventMessage();
    m_Event.eventClass = eventClass;
    m_Event.eventID = eventID;
    m_Event.destSignature = destSignature;
    m_bCreated = true;
    return true;
}

bool MAppleEvent::Send()
{
    if (!MayRun(true))
        return false;
    // The reply is gathered in a local, so a failed send leaves m_Reply as it was.
    MAppleEventRecord reply;
    const long error = MAppleEventBridge::Installed()->Send(m_Event, m_lTimeoutTicks, reply);
    if (error != 0)
        return Fail(error);
    m_Reply = std::move(reply);
    return true;
}

bool MAppleEvent::SetFile(const SFileSpec& file, std::uint32_t key)
{
    if (!MayRun(true))
        return false;
    // Stored ahead of the check, so GetFileUrl also returns a file that was refused.
    m_FileUrl = file;
    if (!file.IsLocal() || !file.Exists())
        return Fail(kMAppleEventFileNotFound);
    m_Event.params.Put(key, MAppleEventValue::File(file.GetNativePath()));
    return true;
}

bool MAppleEvent::PutReal(std::uint32_t key, double value)
{
    if (!MayRun(true))
        return false;
    m_Event.params.Put(key, MAppleEventValue::Real(value));
    return true;
}

bool MAppleEvent::PutText(std::uint32_t key, std::string utf8)
{
    if (!MayRun(true))
        return false;
    m_Event.params.Put(key, MAppleEventValue::Text(std::move(utf8)));
    return true;
}
