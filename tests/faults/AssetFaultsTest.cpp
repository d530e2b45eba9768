// A damaged or missing asset: the reader logs a line naming the file and gives
// a safe result, the game goes on drawing frames, and the player's stored
// progress is untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DBTest.h"
#include "DesktopHost.h"
#include "EngineTest.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

namespace {

namespace fs = std::filesystem;

// Links are made from this path as it stands, so it has to be absolute: a relative one would be
// resolved from the folder of each link.
const std::string kAssets = RIDGEHAUL_ASSET_DIR;

// Missing leaves no file, Garbage leaves a few fixed bytes, and Truncated leaves the first third
// of the real content.
enum class Harm { Missing, Garbage, Truncated };

const char* harmName(Harm harm) {
    switch (harm) {
    case Harm::Missing: return "missing";
    case Harm::Garbage: return "garbage";
    default: return "truncated";
    }
}

// Replaces `path` (a link into the real tree or a copy) by its damaged form.
void harmFile(const std::string& path, Harm harm) {
    // Read before the removal, because the truncated form is cut from the real bytes.
    const std::string real = readFile(path);
    // Removing a symbolic link leaves its target alone. Without this step the streams below would
    // write through the link and damage the real asset.
    fs::remove(path);
    // The length is given because the bytes contain a zero, at which a plain C string would end
    // after 8. The 14 are the 13 spelled out and the literal's own closing zero.
    if (harm == Harm::Garbage) std::ofstream(path, std::ios::binary) << std::string("\x89garbage\0\xff\xfe{[", 14);
    // The division rounds down: 1000 bytes become 333, and a file of one or two bytes becomes
    // empty.
    if (harm == Harm::Truncated) std::ofstream(path, std::ios::binary) << real.substr(0, real.size() / 3);
}

// The asset tree as links to the real files, so one of them can be damaged cheaply.
void linkTree(const fs::path& from, const fs::path& to) {
    // The iterator yields a folder before what is in it, so each target folder exists by the time
    // links are put there.
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) fs::create_directories(target);
        else fs::create_symlink(entry.path(), target);
    }
}

// One damaged file and what the program must make of it. A status of 0 also demands that all 180
// frames were run; with another status only the line and the stored progress are checked.
struct HostCase {
    const char* file;  // under published/
    Harm harm;
    const char* line;  // what stderr must hold
    int status;
};

// Each `line` is searched for as a part of stderr, so it can be as short as a file name. File and
// harm together form the test's name, so a pair may appear only once.
const HostCase kHostCases[] = {
    {"levels/location1.json", Harm::Missing, "cannot read terrain file \"levels/location1.json\"", 0},
    {"levels/location1.json", Harm::Garbage, "terrain file \"levels/location1.json\" is not valid JSON", 0},
    {"levels/location1.json", Harm::Truncated, "terrain file \"levels/location1.json\" is not valid JSON", 0},
    {"Ridgehaul2.pshs", Harm::Missing, "levelkit: cannot read \"Ridgehaul2.pshs\"", 0},
    {"Ridgehaul2.pshs", Harm::Garbage, "levelkit: refused \"Ridgehaul2.pshs\": not valid JSON", 0},
    {"Ridgehaul2.pshs", Harm::Truncated, "levelkit: refused \"Ridgehaul2.pshs\": not valid JSON", 0},
    {"rev.mp3", Harm::Missing, "AudioEngine: sound not found: rev.mp3", 0},
    {"ccbi/PlayLayer.ccbi", Harm::Garbage, "PlayLayer: \"PlayLayer.ccbi\" could not be read", 0},
    {"ccbi/Location1Background.ccbi", Harm::Missing, "Location1Background.ccbi gives no background", 0},
    {"ccbi/TruckSmoke.ccbi", Harm::Truncated, "TruckSmoke.ccbi is not a particle effect", 0},
    {"ccbi/PrePlayBuyLayer.ccbi", Harm::Garbage, "the run starts without the shop", 0},
    {"hd/hud.json", Harm::Garbage, "hd/hud.json is not valid JSON", 0},
    {"hd/ui.png", Harm::Missing, "image ui.png cannot be loaded", 0},
    {"hd/fonts/small.fnt", Harm::Garbage, "small.fnt is not a bitmap font", 0},
    {"hd/location1_earth.png", Harm::Truncated, "location1_earth.png", 0},
    // The first start's migration reads the mission list; without it the records stay as they are.
    {"achievements1.json", Harm::Garbage, "mission list achievements1.json holds no array", 0},
    // Without its truck the run cannot start: the demo option says so and stops.
    {"truck1.plhs", Harm::Garbage, "the run 1:1 could not be built", DesktopHost::kStartFailed},
    {"truck1.plhs", Harm::Missing, "the run 1:1 could not be built", DesktopHost::kStartFailed},
};

// The values differ from the fallbacks the checks pass, 0 and false, so a lost key can't look like
// a kept one. The corrupt settings test cuts its torn file from this text as well.
const char* const kEarned =
    "{\"coins\": 4321, \"defaultsVersion\": 1, \"dollars\": 17, \"nitrous\": 2, \"truck2_unlocked\": true, "
    "\"truck1_engine\": 3, \"xp\": 950, \"xplevel\": 4}";

// Stands in the namespace of HostCase because GoogleTest finds it by argument-dependent lookup; a
// failure then shows "rev.mp3 missing" instead of raw bytes.
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.file << " " << harmName(c.harm); }

} // namespace

class HostAssetFaultTest : public ::testing::TestWithParam<HostCase> {};

// The real program on a damaged asset tree, driving location 1 with truck 1.
TEST_P(HostAssetFaultTest, TheRunGoesOnAndTheProgressStays) {
    const HostCase& c = GetParam();
    TempDir dir;
    linkTree(kAssets, dir.file("assets"));
    harmFile(dir.file("assets/published/") + c.file, c.harm);
    fs::create_directories(dir.file("data"));
    // Settings and database are in place before the program starts, so it meets a player who
    // already has progress.
    writeFile(dir.file("data/settings.json"), kEarned);
    // A real copy, not a link, since the insert below and the program may write to it.
    fs::copy_file(kAssets + "/published/ridgehaul.sqlite", dir.file("data/ridgehaul.db"));
    // The record belongs to location 2 and truck 3 while the run is 1:1, so the run has no reason
    // of its own to change it.
    ASSERT_TRUE(RawDb(dir.file("data/ridgehaul.db"))
                    .exec("insert into records(location,truck,time,distance) values(2,3,95.5,4.25)"));

    CommandResult r = runRidgehaul({"--headless", "--run", "1:1", "--frames", "180", "--stats", "--data-dir",
                                    dir.file("data"), "--assets", dir.file("assets")},
                                   dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << c.file << " " << harmName(c.harm) << ":\n" << r.err;
    // A run that could not start has no frames to count, but the checks of the stored progress
    // below still apply to it.
    if (c.status == 0) {
        EXPECT_NE(r.out.find("{\"frames\":180,"), std::string::npos) << "the game stopped early:\n" << r.out;
    }

    engine::SettingsStore after;
    ASSERT_TRUE(after.open(dir.file("data/settings.json")));
    // A run that ends inside the frames banks its coins: more is fine, less is lost.
    EXPECT_GE(after.getIntegerForKey("coins", 0), 4321);
    EXPECT_EQ(after.getIntegerForKey("dollars", 0), 17);
    EXPECT_EQ(after.getIntegerForKey("nitrous", 0), 2);
    EXPECT_EQ(after.getIntegerForKey("truck1_engine", 0), 3);
    EXPECT_GE(after.getIntegerForKey("xp", 0), 950);
    EXPECT_EQ(after.getIntegerForKey("xplevel", 0), 4);
    EXPECT_TRUE(after.getBoolForKey("truck2_unlocked", false));
    RawDb db(dir.file("data/ridgehaul.db"));
    // Time and distance are joined in SQL so that one comparison covers both. A missing row can't
    // give this text either.
    EXPECT_EQ(db.text("select time || ' ' || distance from records where location=2 and truck=3"), "95.5 4.25");
}

// GoogleTest allows only letters, digits and underscores here, so "rev.mp3" with Missing becomes
// "rev_mp3_missing".
INSTANTIATE_TEST_SUITE_P(Faults, HostAssetFaultTest, ::testing::ValuesIn(kHostCases), [](const auto& info) {
    std::string name = std::string(info.param.file) + "_" + harmName(info.param.harm);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The corrupt settings file is kept aside with a line; the game starts afresh
// on its defaults and runs.
TEST(HostSettingsFault, ACorruptSettingsFileIsKeptAsideAndTheGameRuns) {
    TempDir dir;
    fs::create_directories(dir.file("data"));
    // The first 40 characters end just inside the third key, after `"defaultsVersion": 1, "d`, so
    // the text is no longer valid JSON.
    const std::string torn = std::string(kEarned).substr(0, 40);
    writeFile(dir.file("data/settings.json"), torn);
    CommandResult r =
        runRidgehaul({"--headless", "--run", "2:1", "--frames", "60", "--stats", "--data-dir", dir.file("data")}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("settings.json is corrupt; kept aside as"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("{\"frames\":60,"), std::string::npos) << r.out;
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("data")))
        if (entry.path().filename().string().starts_with("settings.json.corrupt-")) {
            ++aside;
            // The file set aside must hold the torn bytes unchanged, so that they can still be
            // looked into.
            EXPECT_EQ(readFile(entry.path()), torn);
        }
    // None would mean the damaged file was lost, and more than one that it was set aside again.
    EXPECT_EQ(aside, 1);
    engine::SettingsStore fresh;
    ASSERT_TRUE(fresh.open(dir.file("data/settings.json")));
    // The fallback is 0, so a 1 shows that a readable file with the defaults has taken the place
    // of the torn one.
    EXPECT_EQ(fresh.getIntegerForKey("defaultsVersion", 0), 1);
}

// ---------------------------------------------------------------------------
// Atlases, images and fonts again, in process, each reader on its own.

namespace {
// One reader with just the files it needs. `harmed` has to be among `copied`, because harmFile
// reads the file before it damages it.
struct ReaderCase {
    const char* name;
    std::vector<const char*> copied;  // from published/sd/
    const char* harmed;
    Harm harm;
    // Loads through the reader into the running scene; true when it gave something.
    std::function<bool(engine::Scene*)> load;
    const char* line;
};

// A label that was created goes into the running scene, so the frames stepped afterwards would
// draw it.
bool addLabel(engine::Scene* scene) {
    engine::LabelBMFont* label = engine::LabelBMFont::create("1,250 coins", "fonts/small.fnt");
    if (label) scene->addChild(label);
    return label != nullptr;
}

// The cases with a missing page leave the atlas or font description whole and take away only
// ui.png, so the reader gets past its first file and fails on the second.
const ReaderCase kReaderCases[] = {
    {"atlas_garbage", {"hud.json", "ui.png"}, "hud.json", Harm::Garbage,
     [](engine::Scene*) { return engine::SpriteFrameCache::shared().addSpriteFramesWithFile("hud.json"); },
     "hud.json"},
    {"atlas_truncated", {"hud.json", "ui.png"}, "hud.json", Harm::Truncated,
     [](engine::Scene*) { return engine::SpriteFrameCache::shared().addSpriteFramesWithFile("hud.json"); },
     "hud.json"},
    {"atlas_page_missing", {"hud.json", "ui.png"}, "ui.png", Harm::Missing,
     [](engine::Scene*) { return engine::SpriteFrameCache::shared().addSpriteFramesWithFile("hud.json"); },
     "ui.png"},
    {"image_garbage", {"menu_back.png"}, "menu_back.png", Harm::Garbage,
     [](engine::Scene*) { return engine::TextureCache::shared().addImage("menu_back.png") != nullptr; },
     "menu_back.png is not a PNG file"},
    {"image_truncated", {"menu_back.png"}, "menu_back.png", Harm::Truncated,
     [](engine::Scene*) { return engine::TextureCache::shared().addImage("menu_back.png") != nullptr; },
     "cannot decode"},
    {"font_garbage", {"fonts/small.fnt", "ui.png"}, "fonts/small.fnt", Harm::Garbage, addLabel,
     "small.fnt is not a bitmap font"},
    {"font_page_missing", {"fonts/small.fnt", "ui.png"}, "ui.png", Harm::Missing, addLabel,
     "ui.png"},
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

} // namespace

// WithParamInterface adds only the parameter. TestWithParam would bring a second ::testing::Test
// base beside the one EngineTest has.
class ReaderFaultTest : public EngineTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ReaderFaultTest, LogsTheFileAndGivesNothing) {
    const ReaderCase& c = GetParam();
    TempDir assets;
    // copy_file creates no folders, so fonts/ must be there before a font is copied.
    fs::create_directories(assets.file("fonts"));
    for (const char* name : c.copied) fs::copy_file(kAssets + "/published/sd/" + name, assets.file(name));
    harmFile(assets.file(c.harmed), c.harm);
    auto& files = engine::FileUtils::shared();
    files.setAssetRoot(assets.path());
    // The copies lie directly under the root without their sd/ level, so names such as "hud.json"
    // need no search path.
    files.setSearchPaths({});
    auto& director = engine::Director::shared();
    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);

    // Capturing starts after the setup, so a line that matches comes from the load or later.
    engine::LogCapture log;
    EXPECT_FALSE(c.load(scene)) << c.name;
    EXPECT_TRUE(log.contains(c.line)) << c.name;
    // Ten frames after the failed load show that the scene keeps running with nothing loaded.
    stepFrames(10);
    EXPECT_EQ(director.getRunningScene(), scene);
    // Both caches are shared by the whole process and the cases reuse names such as ui.png, so
    // what one case loaded must not serve the next.
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::TextureCache::shared().removeAllTextures();
}

// The names go in unchanged, so in the table they may hold only letters, digits and underscores,
// each used once.
INSTANTIATE_TEST_SUITE_P(Faults, ReaderFaultTest, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });
