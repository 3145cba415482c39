#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MAppleEventRecord;

/**
    One parameter of an outgoing event or its reply: a real number ('doub'), UTF-8 text
    ('utf8'), a file reference ('fsrf', held as the file's POSIX path in UTF-8) or a list of
    records ('list').
*/
struct MAppleEventValue
{
    enum class Type
    {
        real,
        text,
        file,
        list
    };

    static MAppleEventValue Real(double value);
    static MAppleEventValue Text(std::string utf8);
    static MAppleEventValue File(std::string path);
    static MAppleEventValue List(std::vector<MAppleEventRecord> records);

    Type type = Type::text;
    double real = 0.0;
    std::string text; ///< the text, or the path of a file reference
    std::vector<MAppleEventRecord> list;
};

/** Parameters by four-character keyword: an event's parameters, a reply, a record of a list. */
struct MAppleEventRecord
{
    /** Adds the parameter, replacing one of the same keyword. */
    void Put(std::uint32_t key, MAppleEventValue value);
    /** The parameter of that keyword when it has that type; null otherwise. */
    const MAppleEventValue* Find(std::uint32_t key, MAppleEventValue::Type type) const;

    std::map<std::uint32_t, MAppleEventValue> params;
};

/** An event addressed to an application by its four-character signature. */
struct MAppleEventMessage
{
    std::uint32_t eventClass = 0;
    std::uint32_t eventID = 0;
    std::uint32_t destSignature = 0;
    MAppleEventRecord params;
};

/**
    The platform half of scripting another application: sending an event and waiting for its
    reply, and finding an installed application by its bundle identifier. One bridge is
    installed for the process; tests install one of their own.
*/
class MAppleEventBridge
{
public:
    virtual ~MAppleEventBridge() = default;

    /** Sends the event with high priority and waits for the reply (at most timeoutTicks
        sixtieths of a second, -1 for the system's default). 0 and the reply, or an error. */
    virtual long Send(const MAppleEventMessage& event, long timeoutTicks, MAppleEventRecord& reply) = 0;
    /** The folder of the installed application with that bundle identifier; "" when none. */
    virtual std::string FindApplication(const std::string& bundleIdentifier) = 0;

    /** The installed bridge; the platform's own until another is installed. */
    static std::shared_ptr<MAppleEventBridge> Installed();
    /** Installs a bridge; null puts the platform's own back. */
    static void Install(std::shared_ptr<MAppleEventBridge> bridge);
};

/** The error of every send where no application can be scripted: no such process. */
constexpr long kAppleEventsUnavailable = -600;

/**
    This platform has no inter-application events and no bundle registry: every send fails
    with kAppleEventsUnavailable and no application is ever found.
*/
class MAppleEventBridgeUnavailable final : public MAppleEventBridge
{
public:
    long Send(const MAppleEventMessage& event, long timeoutTicks, MAppleEventRecord& reply) override;
    std::string FindApplication(const std::string& bundleIdentifier) override;
};
