#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridges/HostChannel.h"

class DesktopServices;

// The desktop host's channel: resolves exactly the host methods the phone host
// declares (same class path, name and signature) and hands each call to the
// desktop stand-in of that service. Anything else does not resolve, as on a
// phone host lacking the class.
class DesktopChannel : public HostChannel {
public:
    using Handler = std::function<std::optional<std::string>(const std::vector<HostArg>&)>;

    explicit DesktopChannel(DesktopServices& services);
    std::unique_ptr<HostCall> resolve(const HostMethod& method) override;
    // The desktop opens web pages (after asking); it has no video player, no
    // advertising and no social network: the share and the leaderboard are local.
    bool offers(HostService service) const override { return service == HostService::WebBrowser; }

private:
    void add(const HostMethod& method, Handler handler);

    std::map<std::string, Handler> handlers_;  // by HostMethod::describe()
};
