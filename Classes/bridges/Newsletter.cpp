#include "bridges/Newsletter.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

Newsletter* Newsletter::sharedInstance() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static Newsletter& instance = *new Newsletter();
    return &instance;
}

void Newsletter::subscribeEmail(const std::string& email) {
    HostChannel::current().ask(HostMethods::kSubscribeEmail, {HostArg::text(email)});
}
