/*
 * Passes the push switch to the host as one boolean.
 */
#include "bridges/UrbanAirshipX.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

void UrbanAirshipX::enablePush(bool on) {
    HostChannel::current().call(HostMethods::kEnablePush, {HostArg::boolean(on)});
}
