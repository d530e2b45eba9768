/*
 * Runs a host answer on the game's thread and holds a caller from another thread through two waits
 * in turn, first for the answer, then for the settings file. Each wait has its own 3000 ms limit,
 * so one call can block for about six seconds.
 */
#include "bridges/HostAnswer.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/SettingsStore.h"
#include "engine/io/SettingsWriter.h"

bool HostAnswer::deliver(std::function<void()> answer) {
    auto& queue = engine::MainThreadQueue::shared();
    if (queue.isGameThread()) {
        answer();
        return true;
    }
    // The store's file, read on the game's thread where the store lives.
    auto settingsPath = std::make_shared<std::string>();
    // The closure shares ownership of the path because, after a timeout, it can still run when
    // this function has already returned.
    const bool ran = queue.runAndWait(
        [answer = std::move(answer), settingsPath] {
            answer();
            if (engine::SettingsStore* store = engine::SettingsStore::sharedIfOpen()) *settingsPath = store->path();
        },
        kWaitLimit);
    if (!ran) {
        engine::logWarning("a host answer waits for the game's thread, which has not taken it in %lld ms; it is "
                           "handled when the game's loop turns again",
                           static_cast<long long>(kWaitLimit.count()));
        return false;
    }
    // The path stays empty when no store was open, and then there is no write to wait for.
    if (!settingsPath->empty() && !engine::SettingsWriter::waitForPath(*settingsPath, kWaitLimit)) {
        engine::logWarning("a host answer's settings are still not on disk after %lld ms; the write goes on",
                           static_cast<long long>(kWaitLimit.count()));
        return false;
    }
    return true;
}
