/*
 * Connects named host methods to the desktop services. The constructor fills a table of handlers
 * keyed by each method's description, resolve() looks a method up there and wraps it in a call
 * object, and invoking that object checks the arguments before running the handler. The handlers
 * hold the services by reference, so the services must outlive the channel and its calls.
 */
#include "DesktopChannel.h"

#include "DesktopServices.h"
#include "bridges/HostMethods.h"
#include "engine/core/Log.h"

namespace {

// Keeps its own copy of the method but refers to the handler stored in the channel's table, so a
// call must not be used after its channel is gone.
class DesktopHostCall : public HostCall {
public:
    DesktopHostCall(const HostMethod& method, const DesktopChannel::Handler& handler)
        : method_(method), handler_(handler) {}

    std::optional<std::string> invoke(const std::vector<HostArg>& args) override {
        // The handlers index their arguments without checking count or kind; this test is what
        // lets them do so. A mismatch is logged and gives the same empty result as a handler that
        // has nothing to return.
        if (!method_.accepts(args)) {
            engine::log("desktop: arguments do not match %s", method_.describe().c_str());
            return std::nullopt;
        }
        return handler_(args);
    }

private:
    HostMethod method_;
    const DesktopChannel::Handler& handler_;
};

// The index must lie within args, as there is no bounds check.
const std::string& text(const std::vector<HostArg>& args, std::size_t i) { return args[i].textValue(); }

// Keeps a null text apart from an empty one: null becomes nullopt, while "" stays a string of
// length zero.
std::optional<std::string> optionalText(const std::vector<HostArg>& args, std::size_t i) {
    return args[i].kind() == HostArg::Kind::NullText ? std::nullopt : std::optional<std::string>(args[i].textValue());
}

} // namespace

DesktopChannel::DesktopChannel(DesktopServices& services) {
    using M = HostMethods;
    using Args = std::vector<HostArg>;

    // Bridge methods of this kind carry the operation's name in argument 0 and its operand in
    // argument 1. An unknown name is logged and otherwise ignored, and the caller cannot tell it
    // from success by the result.
    add(M::kPlayhavenBridge, [&services](const Args& a) -> std::optional<std::string> {
        if (text(a, 0) == "registerSession")
            services.registerSession(text(a, 1));
        else if (text(a, 0) == "showPlacement")
            services.showPlacement(text(a, 1));
        else
            engine::log("desktop: unknown advertising operation \"%s\"", text(a, 0).c_str());
        return std::nullopt;
    });
    add(M::kPlayhavenPreload, [&services](const Args& a) -> std::optional<std::string> {
        services.preloadPlacement(text(a, 0));
        return std::nullopt;
    });
    add(M::kUrlBridge, [&services](const Args& a) -> std::optional<std::string> {
        if (text(a, 0) == "openUrl")
            services.openUrl(text(a, 1));
        else
            engine::log("desktop: unknown browser operation \"%s\"", text(a, 0).c_str());
        return std::nullopt;
    });
    add(M::kFacebookBridge, [&services](const Args& a) -> std::optional<std::string> {
        // Neither operation takes an operand, so argument 0 alone is read.
        if (text(a, 0) == "openShare")
            services.openShare();
        else if (text(a, 0) == "loadUserInfo")
            services.loadUserInfo();
        else
            engine::log("desktop: unknown Facebook operation \"%s\"", text(a, 0).c_str());
        return std::nullopt;
    });
    add(M::kOpenVideo, [&services](const Args& a) -> std::optional<std::string> {
        services.playVideo(text(a, 0), text(a, 1));
        return std::nullopt;
    });
    add(M::kScheduleNotification, [&services](const Args& a) -> std::optional<std::string> {
        services.scheduleNotification(text(a, 0), a[1].integerValue());
        return std::nullopt;
    });
    add(M::kUnscheduleNotification, [&services](const Args&) -> std::optional<std::string> {
        services.unscheduleNotifications();
        return std::nullopt;
    });
    // The one handler that hands a value back: "value" returns the device id, and the others
    // always return nullopt.
    add(M::kOpenudidBridge, [&services](const Args& a) -> std::optional<std::string> {
        if (text(a, 0) == "value") return services.deviceId();
        engine::log("desktop: unknown device-id operation \"%s\"", text(a, 0).c_str());
        return std::nullopt;
    });
    add(M::kCreateUser, [&services](const Args& a) -> std::optional<std::string> {
        services.createUser(text(a, 0), text(a, 1), a[2].integerValue());
        return std::nullopt;
    });
    add(M::kDeleteUser, [&services](const Args& a) -> std::optional<std::string> {
        // The first argument may be null here, hence optionalText; text() would lose that
        // distinction.
        services.deleteUser(optionalText(a, 0), text(a, 1));
        return std::nullopt;
    });
    add(M::kLoadUserRank, [&services](const Args& a) -> std::optional<std::string> {
        services.loadUserRank(text(a, 0));
        return std::nullopt;
    });
    add(M::kSubmitScore, [&services](const Args& a) -> std::optional<std::string> {
        // Arguments are picked by position and kind: two texts, two integers, then a boolean. A
        // change to the method's signature has to be matched here.
        services.submitScore(text(a, 0), text(a, 1), a[2].integerValue(), a[3].integerValue(), a[4].booleanValue());
        return std::nullopt;
    });
    add(M::kLoadLeaderboard, [&services](const Args&) -> std::optional<std::string> {
        services.loadLeaderboard();
        return std::nullopt;
    });
    add(M::kEnablePush, [&services](const Args& a) -> std::optional<std::string> {
        services.enablePush(a[0].booleanValue());
        return std::nullopt;
    });
    add(M::kSubscribeEmail, [&services](const Args& a) -> std::optional<std::string> {
        services.subscribeEmail(text(a, 0));
        return std::nullopt;
    });
}

// Adding a method whose description is already in the table replaces the earlier handler.
void DesktopChannel::add(const HostMethod& method, Handler handler) {
    handlers_[method.describe()] = std::move(handler);
}

// The description is the whole key, so a method that describes itself differently from the
// registered one is not found. The caller gets null in that case and has to test for it.
std::unique_ptr<HostCall> DesktopChannel::resolve(const HostMethod& method) {
    auto found = handlers_.find(method.describe());
    if (found == handlers_.end()) return nullptr;
    return std::make_unique<DesktopHostCall>(method, found->second);
}
