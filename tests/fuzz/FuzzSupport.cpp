/*
 * Gives the fuzz targets one environment per process: a scratch directory, whose path is shared
 * through gScratch, and engine singletons set up for file lookup without real sound. initOnce
 * fills gScratch and has to run first, since the other functions build their paths from it.
 * useScratchAssets can then move the asset root from the checkout into that directory.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"

#ifndef RIDGEHAUL_ASSET_DIR
#define RIDGEHAUL_ASSET_DIR "assets"
#endif

namespace fuzzsupport {
namespace {
std::string gScratch;

// Runs at process exit, where a thrown error would end in terminate, so the non-throwing overload
// is used.
void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(gScratch, ignored);
}
} // namespace

void initOnce() {
    // A non-empty path marks the set-up as done, so calling this for every input costs almost
    // nothing.
    if (!gScratch.empty()) return;
    // Log lines are formatted and sent to sinks as usual, only not printed:
    // printing every refusal would slow the fuzzer to a crawl.
    engine::setLogToStderr(std::getenv("RIDGEHAUL_FUZZ_LOG") != nullptr);
    struct stat st {};
    std::string base = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) ? "/dev/shm" : "/tmp";
    // mkdtemp overwrites the six X characters in place, which is why it gets a writable string.
    std::string templ = base + "/ridgehaul-fuzz-XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    gScratch = templ + "/";
    std::atexit(removeScratch);
    engine::Director::shared().reset();
    engine::AudioEngine::shared().setBackend(std::make_unique<engine::NullAudioBackend>());
    auto& files = engine::FileUtils::shared();
    files.reset();
    files.setAssetRoot(RIDGEHAUL_ASSET_DIR);
    files.setSearchPaths({"published"});
    files.setSearchResolutionsOrder({"sd"});
    files.setWritablePath(gScratch);
}

const std::string& scratchDir() { return gScratch; }

std::string writeScratch(const std::string& name, const std::string& bytes) {
    std::string path = gScratch + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string useScratchAssets(const std::vector<std::string>& copiedAssets) {
    const std::string root = gScratch + "assets/";
    auto& files = engine::FileUtils::shared();
    // Once the root has been switched, later inputs return here and copy nothing.
    if (files.getAssetRoot() == root) return root;
    std::filesystem::create_directories(root);
    for (const std::string& name : copiedAssets) {
        // Names are looked up while the old root and search paths still apply, so the switch has
        // to follow the loop.
        const std::string from = files.fullPathForFilename(name);
        if (from.empty()) {
            std::fprintf(stderr, "fuzz set-up: asset %s not found\n", name.c_str());
            std::abort();
        }
        // Only the last part of the path is kept: "a/b.png" becomes "b.png", and a later file of
        // the same name replaces an earlier one.
        std::filesystem::copy_file(from, root + std::filesystem::path(from).filename().string(), std::filesystem::copy_options::overwrite_existing);
    }
    files.setAssetRoot(root);
    files.setSearchPaths({});
    return root;
}

} // namespace fuzzsupport
