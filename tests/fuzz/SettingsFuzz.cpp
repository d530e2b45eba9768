// The settings file: whatever parses must come back unchanged through the
// store's own writer, or a flush would lose or change what the player earned.
#include <cstdlib>
#include <map>

#include "FuzzSupport.h"
#include "engine/io/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    std::map<std::string, engine::SettingsStore::Value> values;
    if (!engine::SettingsStore::parse(fuzzsupport::text(data, size), values)) return 0;
    const std::string written = engine::SettingsStore::serialize(values);
    std::map<std::string, engine::SettingsStore::Value> again;
    if (!engine::SettingsStore::parse(written, again)) std::abort();
    if (again != values) std::abort();
    // And through a real file: open, change nothing, flush, reopen.
    auto& store = engine::SettingsStore::shared();
    const std::string path = fuzzsupport::writeScratch(engine::SettingsStore::kFileName, written);
    store.close();
    if (!store.open(path)) std::abort();
    if (!store.flush()) std::abort();
    store.close();
    if (!store.open(path)) std::abort();
    for (const auto& [key, value] : values)
        if (!store.hasKey(key)) std::abort();
    store.close();
    return 0;
}
