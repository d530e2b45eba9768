#include "bridges/CQVideoPlayer.h"

#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"

CQVideoPlayer* CQVideoPlayer::sharedVideoPlayer() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static CQVideoPlayer& instance = *new CQVideoPlayer();
    return &instance;
}

void CQVideoPlayer::playVideo(const std::string& path, const std::string& extension) {
    HostChannel::current().call(HostMethods::kOpenVideo, {HostArg::text(path), HostArg::text(extension)});
}
