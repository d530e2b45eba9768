/*
 * Mounts the saves' folder on IndexedDB and copies it there when its files change. The constructor
 * starts the load, which ends later in a callback; until then afterFrame() does nothing.
 * Afterwards it compares the folder with the last snapshot each time and asks for a copy on a
 * difference. The loaded, syncing and again flags live on the JavaScript side, and the C++ side
 * only asks for them.
 */
#include "WebSaves.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

// The JavaScript half: IDBFS and its asynchronous copies. A copy asked for while
// one runs is made once that one is done, so the last state always gets written.
EM_JS(void, ridgehaulMountSaves, (const char* dir), {
    var path = UTF8ToString(dir);
    var saves = { loaded: false, syncing: false, again: false };
    Module.ridgehaulSaves = saves;
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(err) {
        if (err) console.warn("ridgehaul: warning: saved games could not be read from IndexedDB (" + err + "); starting fresh");
        // Set after a failed read as well, or the game would wait for its saves for ever.
        saves.loaded = true;
    });
});

EM_JS(int, ridgehaulSavesLoaded, (), { return Module.ridgehaulSaves && Module.ridgehaulSaves.loaded ? 1 : 0; });

// A copy still queued counts as syncing too.
EM_JS(int, ridgehaulSavesSyncing, (), {
    var saves = Module.ridgehaulSaves;
    return saves && (saves.syncing || saves.again) ? 1 : 0;
});

EM_JS(void, ridgehaulSyncSaves, (), {
    var saves = Module.ridgehaulSaves;
    if (!saves || !saves.loaded) return;
    if (saves.syncing) { saves.again = true; return; }
    saves.syncing = true;
    var done = function(err) {
        if (err) console.warn("ridgehaul: warning: saving to IndexedDB failed (" + err + "); trying again with the next change");
        if (saves.again) {
            // Cleared before the next copy starts, so a request during that copy queues another.
            // Three requests during one copy lead to a single further copy, while syncing stays
            // true throughout.
            saves.again = false;
            FS.syncfs(false, done);
        } else {
            saves.syncing = false;
        }
    };
    FS.syncfs(false, done);
});

WebSaves::WebSaves(std::string dir) : dir_(std::move(dir)) { ridgehaulMountSaves(dir_.c_str()); }

bool WebSaves::isLoaded() const { return ridgehaulSavesLoaded() != 0; }

bool WebSaves::isSyncing() const { return ridgehaulSavesSyncing() != 0; }

WebSaves::Snapshot WebSaves::snapshot() const {
    Snapshot files;
    std::error_code ec;
    // The error code keeps a failed walk from throwing; it ends the loop with the files found so
    // far.
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // 12 s and 345678901 ns become 12345 ms.
        const std::int64_t ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        files[it->path().string()] = {static_cast<std::uintmax_t>(info.st_size), ms};
    }
    return files;
}

void WebSaves::afterFrame() {
    if (!isLoaded()) return;
    Snapshot now = snapshot();
    if (!haveSnapshot_) {
        // What was just loaded is in IndexedDB already.
        lastSynced_ = std::move(now);
        haveSnapshot_ = true;
        return;
    }
    // The maps also differ when a file was added or removed.
    if (now == lastSynced_) return;
    // Recorded when the copy is asked for, not when it is done, so one change does not ask again
    // every frame.
    lastSynced_ = std::move(now);
    syncNow();
}

void WebSaves::syncNow() {
    ++syncs_;
    engine::log("saves copied to IndexedDB (%d)", syncs_);
    ridgehaulSyncSaves();
}
