#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The saves' folder (settings, the progress database, the leaderboard identity)
// kept in the browser's IndexedDB through Emscripten's IDBFS. The folder is
// loaded from IndexedDB before the game starts; after every frame in which a
// file in it changed (a settings flush, a database commit, a new identity) it is
// copied back in the background, one copy at a time, so closing the tab loses
// nothing that was settled.
class WebSaves {
public:
    explicit WebSaves(std::string dir);

    // The folder has been loaded (or could not be: the game then starts from a fresh save).
    bool isLoaded() const;
    // Once a frame: starts a copy to IndexedDB when a file changed since the last one.
    void afterFrame();
    // Starts a copy now (the page is being hidden or closed).
    void syncNow();
    // A copy is running or waiting.
    bool isSyncing() const;
    int syncsStarted() const { return syncs_; }

private:
    // Path -> (size, modification time in ms) of every file under the folder.
    using Snapshot = std::map<std::string, std::pair<std::uintmax_t, std::int64_t>>;
    Snapshot snapshot() const;

    std::string dir_;
    Snapshot lastSynced_;
    bool haveSnapshot_ = false;
    int syncs_ = 0;
};
