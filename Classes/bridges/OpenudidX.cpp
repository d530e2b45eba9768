/*
 * Asks the host's text-returning entry for "value". If the method cannot be resolved, call()
 * leaves the id untouched and the result is nullopt.
 */
#include "bridges/OpenudidX.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

std::optional<std::string> OpenudidX::value() {
    std::optional<std::string> id;
    HostChannel::current().call(HostMethods::kOpenudidBridge,
                                {HostArg::text("value"), HostArg::text(HostMethods::kUnusedArgument),
                                 HostArg::text(HostMethods::kUnusedArgument)},
                                &id);
    return id;
}
