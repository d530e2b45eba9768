#include "bridges/HostChannel.h"

#include "engine/core/Log.h"

namespace {

// With no host attached (unit tests, tools) there is nothing to call.
class UnattachedChannel : public HostChannel {
public:
    std::unique_ptr<HostCall> resolve(const HostMethod&) override { return nullptr; }
};

UnattachedChannel& unattached() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static UnattachedChannel& channel = *new UnattachedChannel();
    return channel;
}

HostChannel* installed = nullptr;

} // namespace

bool HostChannel::call(const HostMethod& method, const std::vector<HostArg>& args,
                       std::optional<std::string>* answer) {
    std::unique_ptr<HostCall> resolved = resolve(method);
    if (!resolved) return false;
    std::optional<std::string> result = resolved->invoke(args);
    // Written only after a resolved call; otherwise the caller's variable keeps its earlier value.
    if (answer) *answer = std::move(result);
    return true;
}

bool HostChannel::ask(const HostMethod& method, const std::vector<HostArg>& args) {
    std::unique_ptr<HostCall> resolved = resolve(method);
    if (!resolved) return false;
    engine::log("calling %s", method.name);
    resolved->invoke(args);
    return true;
}

const char* HostChannel::serviceName(HostService service) {
    switch (service) {
    case HostService::Video: return "video";
    case HostService::MoreGames: return "more games";
    case HostService::WebBrowser: return "web browser";
    case HostService::SocialNetwork: break;
    }
    return "social network";
}

HostChannel& HostChannel::current() { return installed ? *installed : unattached(); }

// The previous channel is returned so that a temporary one can be swapped back out.
HostChannel* HostChannel::install(HostChannel* channel) {
    HostChannel* previous = installed;
    installed = channel;
    return previous;
}
