#include "Newsletter.h"

#include "HostChannel.h"
#include "HostMethods.h"

Newsletter* Newsletter::sharedInstance() {
    static Newsletter instance;
    return &instance;
}

void Newsletter::subscribeEmail(const std::string& email) {
    HostChannel::current().ask(HostMethods::kSubscribeEmail, {HostArg::text(email)});
}
