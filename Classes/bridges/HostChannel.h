#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridges/HostArg.h"
#include "bridges/HostCall.h"
#include "bridges/HostMethod.h"

// The one way the game reaches the host application's services. The phone
// build installs the JNI channel; the desktop host installs its stand-ins; with
// nothing installed every method is unresolvable, so every call is a no-op.
class HostChannel {
public:
    virtual ~HostChannel() = default;

    // Looks the static method up. Null when its class or the method with that
    // signature cannot be found; the caller then does nothing.
    virtual std::unique_ptr<HostCall> resolve(const HostMethod& method) = 0;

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
