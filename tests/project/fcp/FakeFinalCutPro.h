#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "project/fcp/MAppleEventBridge.h"
#include "project/fcp/MAppleEventFCP.h"

/**
    A Final Cut Pro that answers from canned texts: the project's XML for 'eXML' and 'eTCX',
    an item's XML by its UUID for 'gXML' (an unknown UUID fails), the open projects for
    'fcLP', and any 'iXML'. It records every event it receives, with its time-out.
*/
class FakeFinalCutPro final : public MAppleEventBridge
{
public:
    long Send(const MAppleEventMessage& event, long timeoutTicks, MAppleEventRecord& reply) override
    {
        sent.push_back(event);
        timeouts.push_back(timeoutTicks);
        auto failing = failWith.find(event.eventID);
        if (failing != failWith.end())
            return failing->second;
        reply = MAppleEventRecord();
        switch (event.eventID)
        {
        case MAppleEventFCP::kListProjects:
        {
            std::vector<MAppleEventRecord> records;
            for (const std::string& path : openProjects)
            {
                MAppleEventRecord record;
                if (!path.empty())
                    record.Put(MAppleEventFCP::kKeyProjectFile, MAppleEventValue::File(path));
                records.push_back(std::move(record));
            }
            reply.Put(MAppleEventFCP::kKeyOpenProjects, MAppleEventValue::List(std::move(records)));
            return 0;
        }
        case MAppleEventFCP::kExportXML:
        case MAppleEventFCP::kExportTOC:
            reply.Put(MAppleEventFCP::kKeyXML, MAppleEventValue::Text(projectXML));
            return 0;
        case MAppleEventFCP::kExportItem:
        {
            const MAppleEventValue* uuid = event.params.Find(MAppleEventFCP::kKeyItem, MAppleEventValue::Type::text);
            const auto item = uuid != nullptr ? items.find(uuid->text) : items.end();
            if (item == items.end())
                return -1708;
            reply.Put(MAppleEventFCP::kKeyXML, MAppleEventValue::Text(item->second));
            return 0;
        }
        case MAppleEventFCP::kImportXML:
            return 0;
        default:
            return -1708;
        }
    }

    std::string FindApplication(const std::string& bundleIdentifier) override
    {
        return bundleIdentifier == MAppleEventFCP::kBundleIdentifier ? bundle : std::string();
    }

    /** The events received with that id. */
    std::vector<MAppleEventMessage> SentOf(std::uint32_t eventID) const
    {
        std::vector<MAppleEventMessage> events;
        for (const MAppleEventMessage& event : sent)
            if (event.eventID == eventID)
                events.push_back(event);
        return events;
    }

    std::string projectXML;
    std::map<std::string, std::string> items;
    std::vector<std::string> openProjects; ///< "" gives a record without a project file
    std::string bundle;
    std::map<std::uint32_t, long> failWith;
    std::vector<MAppleEventMessage> sent;
    std::vector<long> timeouts;
};

/** Installs a bridge for one scope, then puts the platform's own back. */
class ScopedAppleEventBridge
{
public:
    explicit ScopedAppleEventBridge(std::shared_ptr<MAppleEventBridge> bridge) { MAppleEventBridge::Install(std::move(bridge)); }
    ~ScopedAppleEventBridge() { MAppleEventBridge::Install(nullptr); }
    ScopedAppleEventBridge(const ScopedAppleEventBridge&) = delete;
    ScopedAppleEventBridge& operator=(const ScopedAppleEventBridge&) = delete;
};
