#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridges/HostArg.h"
#include "bridges/HostCall.h"
#include "bridges/HostMethod.h"

// The services a host may have or only stand in for.
enum class HostService {
    Video,          // plays the menu's video
    MoreGames,      // shows the advertising placements
    WebBrowser,     // opens a web address outside the game
    SocialNetwork,  // a real social network behind the share and the leaderboard sign-in
};

// The one way the game reaches the host application's services. The phone
// build installs the JNI channel; the desktop host installs its stand-ins; with
// nothing installed every method is unresolvable, so every call is a no-op.
class HostChannel {
public:
    virtual ~HostChannel() = default;

    // Looks the static method up. Null when its class or the method with that
    // signature cannot be found; the caller then does nothing.
    virtual std::unique_ptr<HostCall> resolve(const HostMethod& method) = 0;

    // Whether the host really has `service`, rather than a stand-in that only
    // logs the call. Screens hide what the host cannot serve and name what it
    // really does. The phone host has them all, and so has a channel that
    // says nothing else.
    virtual bool offers(HostService) const { return true; }
    static const char* serviceName(HostService service);
    static constexpr HostService kServices[] = {HostService::Video, HostService::MoreGames, HostService::WebBrowser,
                                                HostService::SocialNetwork};

    // Resolve and invoke in one step. False when the method could not be resolved.
    bool call(const HostMethod& method, const std::vector<HostArg>& args,
              std::optional<std::string>* answer = nullptr);

    // For methods whose answer comes later through HostCallbacks: call with a line
    // saying the game now waits for the host ("calling NAME"). The game never
    // blocks on the answer, so a host that never gives one leaves that line as the
    // trace. A host without the method is skipped quietly, as `call` does.
    bool ask(const HostMethod& method, const std::vector<HostArg>& args);

    // The installed channel, or one that resolves nothing.
    static HostChannel& current();
    // Installs `channel` (not owned; nullptr uninstalls). Returns the previous one.
    static HostChannel* install(HostChannel* channel);
};
