// The mission list: read by the first start's migration of the shipped database,
// which must either bring in the missions it can read or leave the database as
// it was, usable either way.
#include <cstdlib>
#include <filesystem>

#include "progress/Achievement.h"
#include "progress/DBUtil.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    const std::string assets = fuzzsupport::useScratchAssets({"ridgehaul.sqlite"});
    fuzzsupport::writeScratch("assets/achievements1.json", fuzzsupport::text(data, size));
    DBUtil::purge();
    std::filesystem::remove(fuzzsupport::scratchDir() + "ridgehaul.db");
    DBUtil* db = DBUtil::sharedInstance();
    if (!db) std::abort();
    const int version = db->getVersion();
    if (version != 1 && version != 2) std::abort();
    // Whatever made it in is readable.
    for (Achievement* a : db->getActiveAchievements(1)) {
        if (a->truck != 1) std::abort();
        delete a;
    }
    if (Achievement* next = db->getNextAchievement(3)) delete next;
    // A failed migration leaves no missions behind.
    if (version == 1 && db->getNumTotalAchievements(1) != 0) std::abort();
    DBUtil::purge();
    return 0;
}
