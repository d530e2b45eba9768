/*
 * Forwards placement names to the host. Registering and showing share the generic entry, where the
 * first string selects the action, while preloading has a host method of its own. The result of
 * call() is ignored, so a host without the method is skipped silently.
 */
#include "bridges/PlayhavenX.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

void PlayhavenX::registerSession(const std::string& placement) {
    HostChannel::current().call(HostMethods::kPlayhavenBridge,
                                {HostArg::text("registerSession"), HostArg::text(placement),
                                 HostArg::text(HostMethods::kUnusedArgument)});
}

void PlayhavenX::showPlacement(const std::string& placement) {
    HostChannel::current().call(HostMethods::kPlayhavenBridge,
                                {HostArg::text("showPlacement"), HostArg::text(placement),
                                 HostArg::text(HostMethods::kUnusedArgument)});
}

void PlayhavenX::preloadPlacement(const std::string& placement) {
    HostChannel::current().call(HostMethods::kPlayhavenPreload, {HostArg::text(placement)});
}
