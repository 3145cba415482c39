#include "platform/bus/DBusNotificationChannel.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/bus/NotificationInbox.h"
#include "platform/bus/NotificationWire.h"
#include "platform/bus/SessionBus.h"

namespace platform
{
namespace
{
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kBusInterface = "org.freedesktop.DBus";
/** RequestName's flag: fail at once instead of waiting in the queue for the name. */
constexpr guint32 kDoNotQueue = 4;
/** Senders whose user is remembered; the memory is cleared past this many. */
constexpr std::size_t kMaxKnownSenders = 1024;

const char* const kIntrospection = R"(<node>
  <interface name='com.tunewright.CuesmithPro.HostLink'>
    <method name='Post'>
      <arg type='s' name='object' direction='in'/>
      <arg type='s' name='name' direction='in'/>
      <arg type='a{ss}' name='userInfo' direction='in'/>
    </method>
    <signal name='Notification'>
      <arg type='s' name='object'/>
      <arg type='s' name='name'/>
      <arg type='a{ss}' name='userInfo'/>
    </signal>
  </interface>
  <interface name='com.tunewright.CuesmithPro.Launch'>
    <method name='OpenFiles'>
      <arg type='as' name='paths' direction='in'/>
    </method>
  </interface>
</node>)";

/** The interfaces the application serves, parsed once for the life of the process. */
GDBusNodeInfo* Introspection()
{
    static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

/** The text of an error, without the remote error's name that GDBus puts in front; frees it. */
std::string TakeErrorText(GError* error)
{
    if (error == nullptr)
        return "unknown error";
    g_dbus_error_strip_remote_error(error);
    std::string text = error->message;
    g_error_free(error);
    return text;
}

/** Whether an error of a call means that nobody owns the name called. */
bool IsNoOwner(const GError* error)
{
    return error != nullptr && error->domain == G_DBUS_ERROR &&
           (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

/** What a failed call to the application tells its caller; frees the error. */
std::string ErrorReason(GError* error)
{
    if (!IsNoOwner(error))
        return TakeErrorText(error);
    g_error_free(error);
    return DBusNotificationChannel::kNotRunningReason;
}
} // namespace

struct DBusNotificationChannel::Core
{
    Core(Role r, const Options& o) : role(r), options(o), inbox(o.acceptedUser) {}
    ~Core() { Shutdown(); }

    const Role role;
    const Options options;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    GDBusConnection* connection = nullptr;
    guint hostLinkRegistration = 0;
    guint launchRegistration = 0;
    guint subscription = 0;
    NotificationInbox inbox;
    std::mutex sendersMutex;
    std::map<std::string, uid_t> senderUsers;

    /** Work asked of the channel's thread, with the promise its caller waits on. */
    struct Job
    {
        std::function<void()> work;
        std::promise<void> done;
    };
    std::mutex jobsMutex;
    std::deque<std::shared_ptr<Job>> jobs;

    /** Starts the thread that runs the channel's main loop. */
    void Start()
    {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        thread = std::thread([this] {
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
    }

    /**
        Runs work on the channel's thread and waits for it (at once when called there): GDBus
        calls back in the main context that was current where a subscription was made.
    */
    void RunOnWorker(std::function<void()> work)
    {
        if (g_main_context_is_owner(context))
        {
            work();
            return;
        }
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        std::future<void> done = job->done.get_future();
        {
            // The job itself travels through our own queue: the hand-over then happens under a
            // lock of ours, not only inside GLib, whose locks race checkers cannot see.
            const std::lock_guard<std::mutex> lock(jobsMutex);
            jobs.push_back(job);
        }
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean {
                static_cast<Core*>(data)->RunQueuedJobs();
                return G_SOURCE_REMOVE;
            },
            this);
        done.wait();
    }

    /** On the channel's thread: runs every queued job, oldest first. */
    void RunQueuedJobs()
    {
        for (;;)
        {
            std::shared_ptr<Job> job;
            {
                const std::lock_guard<std::mutex> lock(jobsMutex);
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job->work();
            job->done.set_value();
        }
    }

    /** On the channel's thread: connects and, for the application, serves the object. */
    bool Open(const std::string& address, std::string& reason)
    {
        GError* error = nullptr;
        connection = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (connection == nullptr)
        {
            reason = "cannot connect to the session bus: " + TakeErrorText(error);
            return false;
        }
        if (role != Role::application)
            return true;
        static const GDBusInterfaceVTable vtable = {&Core::OnMethodCall, nullptr, nullptr, {}};
        GDBusNodeInfo* info = Introspection();
        if (info == nullptr)
        {
            reason = "the channel's interface description does not parse";
            return false;
        }
        hostLinkRegistration = g_dbus_connection_register_object(
            connection, kObjectPath, g_dbus_node_info_lookup_interface(info, kHostLinkInterface), &vtable, this,
            nullptr, &error);
        if (hostLinkRegistration != 0)
            launchRegistration = g_dbus_connection_register_object(
                connection, kObjectPath, g_dbus_node_info_lookup_interface(info, kLaunchInterface), &vtable, this,
                nullptr, &error);
        if (launchRegistration == 0)
        {
            reason = "cannot serve the channel's object: " + TakeErrorText(error);
            return false;
        }
        return true;
    }

    /** Stops serving and listening, sends what is queued, closes and stops the thread. */
    void Shutdown()
    {
        if (!thread.joinable())
            return;
        RunOnWorker([this] {
            if (connection != nullptr)
            {
                if (subscription != 0)
                    g_dbus_connection_signal_unsubscribe(connection, subscription);
                if (launchRegistration != 0)
                    g_dbus_connection_unregister_object(connection, launchRegistration);
                if (hostLinkRegistration != 0)
                    g_dbus_connection_unregister_object(connection, hostLinkRegistration);
                subscription = launchRegistration = hostLinkRegistration = 0;
                g_dbus_connection_flush_sync(connection, nullptr, nullptr);
                g_dbus_connection_close_sync(connection, nullptr, nullptr);
            }
            g_main_loop_quit(loop);
        });
        thread.join();
        if (connection != nullptr)
            g_object_unref(connection);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    /** A call to the bus itself or to the application; the reply or null with the error. */
    GVariant* Call(const char* destination, const char* path, const char* interface, const char* method,
                   GVariant* parameters, const char* replyType, GError** error)
    {
        return g_dbus_connection_call_sync(connection, destination, path, interface, method, parameters,
                                           G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                           options.timeoutMs, nullptr, error);
    }

    /** The user a sender runs as, asked of the bus once per sender; nothing when it cannot tell. */
    std::optional<uid_t> SenderUser(const char* sender)
    {
        if (sender == nullptr)
            return std::nullopt;
        {
            std::lock_guard lock(sendersMutex);
            if (auto known = senderUsers.find(sender); known != senderUsers.end())
                return known->second;
        }
        GError* error = nullptr;
        GVariant* reply = Call(kBusName, kBusPath, kBusInterface, "GetConnectionUnixUser",
                               g_variant_new("(s)", sender), "(u)", &error);
        if (reply == nullptr)
        {
            g_error_free(error);
            return std::nullopt;
        }
        guint32 user = 0;
        g_variant_get(reply, "(u)", &user);
        g_variant_unref(reply);
        std::lock_guard lock(sendersMutex);
        if (senderUsers.size() >= kMaxKnownSenders)
            senderUsers.clear();
        senderUsers[sender] = static_cast<uid_t>(user);
        return static_cast<uid_t>(user);
    }

    /** The application's methods: a notification posted to it, or files of a later launch. */
    static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* core = static_cast<Core*>(data);
        std::string reason;
        auto refuse = [&](bool tell) {
            if (tell)
                core->inbox.Refused(reason);
            g_dbus_method_invocation_return_dbus_error(invocation, kRefusedError, reason.c_str());
        };
        if (!core->inbox.CheckSender(core->SenderUser(sender), reason))
            return refuse(true);
        if (std::strcmp(method, "Post") == 0)
        {
            Notification notification;
            bool otherObject = false;
            if (!core->inbox.CheckNotification(parameters, notification, reason, &otherObject))
                return refuse(!otherObject);
            // The poster is answered first: what the program does with it is not its concern.
            g_dbus_method_invocation_return_value(invocation, nullptr);
            core->inbox.Deliver(notification);
        }
        else if (std::strcmp(method, "OpenFiles") == 0)
        {
            std::vector<std::string> paths;
            if (!core->inbox.CheckFiles(parameters, paths, reason) || !core->inbox.DeliverFiles(std::move(paths), reason))
                return refuse(true);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        else
        {
            reason = std::string("no method ") + method;
            refuse(true);
        }
    }

    /** A plug-in's end: a notification the application emitted. */
    static void OnSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer data)
    {
        auto* core = static_cast<Core*>(data);
        std::string reason;
        core->inbox.Receive(core->SenderUser(sender), parameters, reason);
    }

    /** Hands files to the name's holder; `holderGone` tells that nobody held it by then. */
    bool HandOff(const std::vector<std::string>& paths, std::string& reason, bool& holderGone)
    {
        GVariant* body = wire::EncodeFiles(paths, reason);
        if (body == nullptr)
            return false;
        GError* callError = nullptr;
        GVariant* reply = Call(options.serviceName.c_str(), kObjectPath, kLaunchInterface, "OpenFiles", body, "()",
                               &callError);
        if (reply != nullptr)
        {
            g_variant_unref(reply);
            return true;
        }
        holderGone = IsNoOwner(callError);
        reason = ErrorReason(callError);
        return false;
    }

    /** Waits until the bus has taken every message this end sent before (a match rule, say). */
    void RoundTrip()
    {
        GError* error = nullptr;
        GVariant* reply = Call(kBusName, kBusPath, kBusInterface, "GetId", nullptr, "(s)", &error);
        if (reply != nullptr)
            g_variant_unref(reply);
        else
            g_error_free(error);
    }
};

DBusNotificationChannel::Options::Options() : acceptedUser(::getuid()) {}

DBusNotificationChannel::DBusNotificationChannel(std::shared_ptr<Core> core) : m_Core(std::move(core)) {}

DBusNotificationChannel::~DBusNotificationChannel() = default;

std::unique_ptr<DBusNotificationChannel> DBusNotificationChannel::Connect(Role role, const Options& options,
                                                                          std::string* error)
{
    std::string reason;
    std::string address = options.busAddress;
    if (address.empty())
    {
        if (!SessionBusConfigured())
            reason = "no session bus is configured";
        else
        {
            GError* addressError = nullptr;
            gchar* sessionAddress = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &addressError);
            if (sessionAddress == nullptr)
                reason = "no session bus: " + TakeErrorText(addressError);
            else
            {
                address = sessionAddress;
                g_free(sessionAddress);
            }
        }
    }
    if (!address.empty())
    {
        auto core = std::make_shared<Core>(role, options);
        core->Start();
        bool opened = false;
        core->RunOnWorker([&] { opened = core->Open(address, reason); });
        if (opened)
            return std::unique_ptr<DBusNotificationChannel>(new DBusNotificationChannel(std::move(core)));
    }
    if (error != nullptr)
        *error = reason;
    return nullptr;
}

bool DBusNotificationChannel::Observe(const std::string& observedObject, Receiver receiver)
{
    Core& core = *m_Core;
    if (core.role == Role::application)
    {
        core.inbox.Observe(observedObject, std::move(receiver));
        return true;
    }
    bool subscribed = false;
    core.RunOnWorker([&] {
        if (core.subscription != 0)
            g_dbus_connection_signal_unsubscribe(core.connection, core.subscription);
        core.inbox.Observe(observedObject, std::move(receiver));
        // Only the name's owner can deliver: the bus matches the sender against it.
        core.subscription = g_dbus_connection_signal_subscribe(
            core.connection, core.options.serviceName.c_str(), kHostLinkInterface, "Notification", kObjectPath,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Core::OnSignal, &core, nullptr);
        subscribed = core.subscription != 0;
    });
    // Notifications the application emits from now on reach this end.
    core.RoundTrip();
    return subscribed;
}

void DBusNotificationChannel::StopObserving()
{
    Core& core = *m_Core;
    if (core.role == Role::plugin)
        core.RunOnWorker([&core] {
            if (core.subscription != 0)
                g_dbus_connection_signal_unsubscribe(core.connection, core.subscription);
            core.subscription = 0;
        });
    core.inbox.StopObserving();
}

bool DBusNotificationChannel::Post(const std::string& postObject, const Notification& notification,
                                   std::string* error)
{
    Core& core = *m_Core;
    std::string reason;
    GVariant* body = wire::EncodeNotification(postObject, notification, reason);
    bool posted = false;
    if (body != nullptr)
    {
        GError* callError = nullptr;
        if (core.role == Role::application)
        {
            posted = g_dbus_connection_emit_signal(core.connection, nullptr, kObjectPath, kHostLinkInterface,
                                                   "Notification", body, &callError) != FALSE;
        }
        else if (GVariant* reply = core.Call(core.options.serviceName.c_str(), kObjectPath, kHostLinkInterface,
                                             "Post", body, "()", &callError))
        {
            g_variant_unref(reply);
            posted = true;
        }
        if (!posted)
            reason = ErrorReason(callError);
    }
    if (!posted && error != nullptr)
        *error = reason;
    return posted;
}

void DBusNotificationChannel::SetFilesReceiver(FilesReceiver receiver)
{
    m_Core->inbox.SetFilesReceiver(std::move(receiver));
}

void DBusNotificationChannel::SetRefusalObserver(RefusalObserver observer)
{
    m_Core->inbox.SetRefusalObserver(std::move(observer));
}

DBusNotificationChannel::Claim DBusNotificationChannel::ClaimName(std::string* error)
{
    Core& core = *m_Core;
    GError* callError = nullptr;
    GVariant* reply = core.Call(kBusName, kBusPath, kBusInterface, "RequestName",
                                g_variant_new("(su)", core.options.serviceName.c_str(), kDoNotQueue), "(u)",
                                &callError);
    if (reply == nullptr)
    {
        const std::string reason = TakeErrorText(callError);
        if (error != nullptr)
            *error = "cannot claim " + core.options.serviceName + ": " + reason;
        return Claim::failed;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    switch (answer)
    {
    case 1: // the primary owner now
    case 4: // already the owner
        return Claim::owned;
    case 3: // another connection owns it
        return Claim::taken;
    default:
        if (error != nullptr)
            *error = "the bus answered " + std::to_string(answer) + " when asked for " + core.options.serviceName;
        return Claim::failed;
    }
}

bool DBusNotificationChannel::HandOffFiles(const std::vector<std::string>& paths, std::string* error)
{
    std::string reason;
    bool holderGone = false;
    if (m_Core->HandOff(paths, reason, holderGone))
        return true;
    if (error != nullptr)
        *error = reason;
    return false;
}

std::string DBusNotificationChannel::UniqueName() const
{
    const gchar* name = g_dbus_connection_get_unique_name(m_Core->connection);
    return name != nullptr ? name : "";
}

ApplicationLaunch DBusNotificationChannel::Launch(const std::vector<std::string>& files, const Options& options)
{
    ApplicationLaunch launch;
    std::unique_ptr<DBusNotificationChannel> channel = Connect(Role::application, options, &launch.error);
    if (!channel)
        return launch;

    // The running program has another current folder: it gets absolute paths.
    std::vector<std::string> absolute;
    for (const std::string& file : files)
    {
        std::error_code failure;
        const std::filesystem::path path = std::filesystem::absolute(file, failure);
        absolute.push_back(failure ? file : path.lexically_normal().string());
    }

    // The holder may quit between the claim and the hand-off: then the name is claimed again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const Claim claim = channel->ClaimName(&launch.error);
        if (claim == Claim::failed)
            return launch;
        if (claim == Claim::owned)
        {
            launch.outcome = ApplicationLaunch::Outcome::first;
            launch.channel = std::move(channel);
            launch.error.clear();
            return launch;
        }
        bool holderGone = false;
        if (channel->m_Core->HandOff(absolute, launch.error, holderGone))
        {
            launch.outcome = ApplicationLaunch::Outcome::handedOff;
            launch.error.clear();
            return launch;
        }
        if (!holderGone)
            return launch;
    }
    return launch;
}
} // namespace platform
