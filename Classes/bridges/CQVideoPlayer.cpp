/*
 * Turns a video request into one HostChannel call, with path and extension as separate texts; the
 * caller learns nothing of the outcome.
 */
#include "bridges/CQVideoPlayer.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

CQVideoPlayer* CQVideoPlayer::sharedVideoPlayer() {
    static CQVideoPlayer instance;
    return &instance;
}

void CQVideoPlayer::playVideo(const std::string& path, const std::string& extension) {
    HostChannel::current().call(HostMethods::kOpenVideo, {HostArg::text(path), HostArg::text(extension)});
}
