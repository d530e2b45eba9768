/*
 * Hands the address to the host's generic entry under the action "openUrl", with the third
 * argument unused.
 */
#include "bridges/UrlX.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

void UrlX::openUrl(const std::string& url) {
    HostChannel::current().call(HostMethods::kUrlBridge, {HostArg::text("openUrl"), HostArg::text(url),
                                                          HostArg::text(HostMethods::kUnusedArgument)});
}
