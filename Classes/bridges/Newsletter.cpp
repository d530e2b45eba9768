/*
 * Sends the email address to the host as given and does not wait for the answer.
 */
#include "bridges/Newsletter.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

Newsletter* Newsletter::sharedInstance() {
    static Newsletter instance;
    return &instance;
}

void Newsletter::subscribeEmail(const std::string& email) {
    HostChannel::current().ask(HostMethods::kSubscribeEmail, {HostArg::text(email)});
}
