/*
 * Holds the values and records that events are made of, and the slot for the process's one bridge.
 * The factories set the type tag together with the member that belongs to it, and Find compares
 * that tag. Install and Installed share the slot under a mutex; an empty slot is filled with the
 * unavailable bridge on the next request.
 */
#include "project/fcp/MAppleEventBridge.h"

#include <mutex>

MAppleEventValue MAppleEventValue::Real(double value)
{
    MAppleEventValue v;
    v.type = Type::real;
    v.real = value;
    return v;
}

MAppleEventValue MAppleEventValue::Text(std::string utf8)
{
    MAppleEventValue v;
    v.type = Type::text;
    v.text = std::move(utf8);
    return v;
}

MAppleEventValue MAppleEventValue::File(std::string path)
{
    MAppleEventValue v;
    v.type = Type::file;
    v.text = std::move(path);
    return v;
}

MAppleEventValue MAppleEventValue::List(std::vector<MAppleEventRecord> records)
{
    MAppleEventValue v;
    v.type = Type::list;
    v.list = std::move(records);
    return v;
}

void MAppleEventRecord::Put(std::uint32_t key, MAppleEventValue value)
{
    params.insert_or_assign(key, std::move(value));
}

const MAppleEventValue* MAppleEventRecord::Find(std::uint32_t key, MAppleEventValue::Type type) const
{
    const auto it = params.find(key);
    // The pointer leads into the map, so it holds only while the record and that entry exist.
    return it != params.end() && it->second.type == type ? &it->second : nullptr;
}

namespace
{
std::mutex s_BridgeMutex;
std::shared_ptr<MAppleEventBridge> s_Bridge;
} // namespace

std::shared_ptr<MAppleEventBridge> MAppleEventBridge::Installed()
{
    std::lock_guard<std::mutex> lock(s_BridgeMutex);
    if (s_Bridge == nullptr)
        s_Bridge = std::make_shared<MAppleEventBridgeUnavailable>();
    // The caller gets its own reference, so a bridge replaced during a send lives until that
    // caller lets go.
    return s_Bridge;
}

void MAppleEventBridge::Install(std::shared_ptr<MAppleEventBridge> bridge)
{
    std::lock_guard<std::mutex> lock(s_BridgeMutex);
    s_Bridge = std::move(bridge);
}

long MAppleEventBridgeUnavailable::Send(const MAppleEventMessage&, long, MAppleEventRecord& reply)
{
    reply = MAppleEventRecord();
    return kAppleEventsUnavailable;
}

std::string MAppleEventBridgeUnavailable::FindApplication(const std::string&)
{
    return {};
}
