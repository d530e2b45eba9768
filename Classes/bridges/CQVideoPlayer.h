#pragma once
#include <string>

// Video playback by the host's main activity. No answer comes back.
class CQVideoPlayer {
public:
    static CQVideoPlayer* sharedVideoPlayer();

    bool init() { return true; }
    // `path` without its extension, then the extension ("published/videos/test", "ogv").
    void playVideo(const std::string& path, const std::string& extension);
    void stopVideo() {}
    void videoFinishedCallback() {}

    static constexpr const char* kMenuVideoPath = "published/videos/test";
    static constexpr const char* kMenuVideoExtension = "ogv";

private:
    CQVideoPlayer() = default;
};
