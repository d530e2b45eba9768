#include "UrbanAirshipX.h"

#include "HostChannel.h"
#include "HostMethods.h"

void UrbanAirshipX::enablePush(bool on) {
    HostChannel::current().call(HostMethods::kEnablePush, {HostArg::boolean(on)});
}
