// The art sets: every image, atlas frame and font the game names resolves
// through the game's search paths in each art set, and what it resolves to is
// consistent (frames inside their atlas page, sizes scaled with the set).
#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "AssetManifest.h"
#include "EngineTest.h"
#include "engine/io/FileUtils.h"

namespace {

// One value of the parameterised suite: the resolution directory and how many times larger its
// images must be than those in "sd", the base for the size checks.
struct ArtSet {
    const char* dir;
    int scale;
};

// The zero default doubles as "no usable image", so callers test the width instead of a separate
// flag.
struct PngSize {
    int w = 0;
    int h = 0;
};

// Width and height from a PNG's header; zero when the data is not a PNG.
PngSize pngSize(const std::string& data) {
    // Held as unsigned char because 0x89 does not fit a signed char. The array has no terminator,
    // which is why the compare below passes its length.
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG opens with the 8-byte signature, a 4-byte chunk length and the type IHDR at offset 12,
    // then width at 16 and height at 20. Testing for 24 bytes first keeps be32(20) inside the
    // data.
    if (data.size() < 24 || data.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0 ||
        data.compare(12, 4, "IHDR") != 0)
        return {};
    auto be32 = [&](size_t at) {
        // Each byte passes through uint8_t before it is widened, otherwise a negative char would
        // fill the upper bits with ones. The bytes 00 00 04 00 give 4 * 256 = 1024.
        return int((uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
                   (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3])));
    };
    return {be32(16), be32(20)};
}

// Subtracting one flips the lowest set bit and everything below it, so only a single-bit value
// leaves zero: 8 & 7 is 0, but 12 & 11 is 8. Zero would pass that test as well, hence the v > 0.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class ArtLibraryTest : public EngineTest, public ::testing::WithParamInterface<ArtSet> {
protected:
    // The base fixture is set up first so that the search settings made here are the last ones
    // applied before the test body.
    void SetUp() override {
        EngineTest::SetUp();
        manifest = loadManifest(manifestPath());
        useArtSet(GetParam().dir);
    }

    // The game's own lookup: two search paths, one resolution directory.
    void useArtSet(const std::string& dir) {
        // FileUtils is shared state: the chosen set stays in force for all later lookups. A test
        // that switches to "sd" for base sizes must switch back before it reads the set under test
        // again.
        auto& files = engine::FileUtils::shared();
        files.setSearchPaths({"published", "published/ccbi"});
        files.setSearchResolutionsOrder({dir});
    }

    // A file that is not found and a file that is not a PNG both come back as 0x0, read from
    // whichever art set is active.
    PngSize imageSize(const std::string& name) {
        auto data = engine::FileUtils::shared().getFileData(name);
        return data ? pngSize(*data) : PngSize{};
    }

    // Success means that "frames" and "meta" exist and are objects, so callers may index those two
    // directly. The IsObject test has to come before HasMember, which rapidjson allows only on
    // objects. Fields deeper down are not checked here.
    bool loadAtlas(const std::string& atlas, rapidjson::Document& doc) {
        auto data = engine::FileUtils::shared().getFileData(atlas + ".json");
        if (!data) return false;
        doc.Parse(data->c_str(), data->size());
        return !doc.HasParseError() && doc.IsObject() && doc.HasMember("frames") &&
               doc["frames"].IsObject() && doc.HasMember("meta") && doc["meta"].IsObject();
    }

    std::vector<ManifestEntry> manifest;
};

// Needs no art set, as only the manifest's text is examined. Kind and name are compared as a pair,
// so a name listed under the wrong kind counts as missing. Extra manifest entries do not fail the
// test.
TEST(ArtManifest, ListsEveryNameTheGameOpens) {
    auto manifest = loadManifest(manifestPath());
    ASSERT_FALSE(manifest.empty()) << "cannot read " << manifestPath();
    std::set<std::pair<std::string, std::string>> listed;
    for (const auto& e : manifest) listed.insert({e.kind, e.name});
    std::vector<std::pair<std::string, std::string>> needed = {
        {"image", "check_on.png"}, {"image", "check_off.png"}, {"frame", "health_front"},
        {"frame", "xpscale"}, {"frame", "xpscale-sm"}, {"image", "textareaback.png"},
        {"frame", "barrel"}, {"frame", "jug"}, {"frame", "checkpointFence"}, {"frame", "cop"},
        {"frame", "siren1"}, {"font", "fonts/arial.ttf"}, {"music", "Bootlegging_96.mp3"},
        {"effect", "metal-clang.mp3"}, {"effect", "game-over.mp3"}, {"effect", "rocket.mp3"},
        {"effect", "wood-pop.mp3"}, {"effect", "checkpointcrash.mp3"}, {"effect", "wrench.mp3"},
        {"effect", "dinner-bell.mp3"}, {"effect", "refuse.mp3"}, {"loop", "idle.mp3"}, {"loop", "rev.mp3"},
        {"loop", "siren.mp3"}, {"loop", "bell-loop.mp3"}};
    // Each location adds 13 names. For n = 1 they are loc1_on, meter1, the two terrain images and
    // the nine band pieces location1_far1 to location1_near3.
    for (int n = 1; n <= 5; ++n) {
        needed.push_back({"frame", "loc" + std::to_string(n) + "_on"});
        needed.push_back({"frame", "meter" + std::to_string(n)});
        needed.push_back({"image", "location" + std::to_string(n) + "_earth.png"});
        needed.push_back({"image", "location" + std::to_string(n) + "_top.png"});
        for (const char* band : {"far", "mid", "near"})
            for (int i = 1; i <= 3; ++i)
                needed.push_back({"frame", "location" + std::to_string(n) + "_" + band + std::to_string(i)});
    }
    for (int n = 1; n <= 10; ++n) {
        const std::string t = std::to_string(n);
        for (const std::string& frame : {"select_truck" + t, "ghost_truck" + t, "truck" + t + "_body",
                                         "truck" + t + "_wheel_rear", "truck" + t + "_wheel_front"})
            needed.push_back({"frame", frame});
    }
    // A non-fatal check, so one run reports all the missing names.
    for (const auto& item : needed)
        EXPECT_TRUE(listed.count(item)) << item.first << " " << item.second << " missing from the manifest";
}

TEST_P(ArtLibraryTest, EveryImageResolvesInsideTheArtSet) {
    const auto images = manifestEntriesOfKind(manifest, "image");
    ASSERT_FALSE(images.empty());
    for (const auto& e : images) {
        std::string path = engine::FileUtils::shared().fullPathForFilename(e.name);
        ASSERT_FALSE(path.empty()) << e.name << " does not resolve in " << GetParam().dir;
        // A non-empty path does not say which copy was found, so the set's directory must also
        // appear in it.
        EXPECT_NE(path.find(std::string("/published/") + GetParam().dir + "/"), std::string::npos)
            << e.name << " resolved outside its art set: " << path;
        PngSize size = imageSize(e.name);
        EXPECT_GT(size.w, 0) << e.name << " is not a PNG";
        // The same name is measured again in "sd" and the set restored at once, because the next
        // iteration resolves its path in the active set. An image of 64x32 in "sd" must be 128x64
        // in "hd" and 256x128 in "ipadhd". A missing base image measures 0 and fails the
        // comparison.
        useArtSet("sd");
        PngSize base = imageSize(e.name);
        useArtSet(GetParam().dir);
        EXPECT_EQ(size.w, base.w * GetParam().scale) << e.name;
        EXPECT_EQ(size.h, base.h * GetParam().scale) << e.name;
    }
}

TEST_P(ArtLibraryTest, TerrainTexturesRepeatWithPowerOfTwoSizes) {
    for (int n = 1; n <= 5; ++n) {
        for (const char* part : {"_earth.png", "_top.png"}) {
            const std::string name = "location" + std::to_string(n) + part;
            // No separate check for a missing file is needed: it measures 0x0, which isPowerOfTwo
            // rejects.
            PngSize size = imageSize(name);
            EXPECT_TRUE(isPowerOfTwo(size.w) && isPowerOfTwo(size.h))
                << name << " is " << size.w << "x" << size.h;
        }
    }
}

TEST_P(ArtLibraryTest, EveryAtlasMatchesItsPage) {
    const auto atlases = manifestEntriesOfKind(manifest, "atlas");
    ASSERT_FALSE(atlases.empty());
    for (const auto& e : atlases) {
        rapidjson::Document doc;
        ASSERT_TRUE(loadAtlas(e.name, doc)) << e.name << ".json missing or malformed in " << GetParam().dir;
        const auto& meta = doc["meta"];
        ASSERT_TRUE(meta.HasMember("image") && meta["image"].IsString()) << e.name;
        // Atlases drawn side by side may share one page; each still names it.
        const std::string image = meta["image"].GetString();
        // The length test comes first so that size() - 4 cannot wrap around; it also turns down a
        // bare ".png".
        EXPECT_TRUE(image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0) << e.name << ": " << image;
        PngSize page = imageSize(meta["image"].GetString());
        ASSERT_GT(page.w, 0) << e.name << " page missing";
        // The atlas carries its own record of the page size. It is compared with the PNG header,
        // so a page exported without its JSON, or the reverse, shows up here.
        ASSERT_TRUE(meta.HasMember("size") && meta["size"].IsObject()) << e.name;
        EXPECT_EQ(meta["size"]["w"].GetInt(), page.w) << e.name;
        EXPECT_EQ(meta["size"]["h"].GetInt(), page.h) << e.name;
        // Pages are packed tight: they are clamped and never mipmapped, so any size
        // up to the largest texture every phone takes will do.
        EXPECT_TRUE(page.w <= 4096 && page.h <= 4096) << e.name << " page is " << page.w << "x" << page.h;
    }
}

TEST_P(ArtLibraryTest, EveryFrameLiesInsideItsAtlasAndScalesWithTheSet) {
    // Documents are built in place by operator[], since a rapidjson Document cannot be copied.
    // Both versions of each atlas are kept because the frame loop looks them up by name.
    std::map<std::string, rapidjson::Document> docs, base;
    std::map<std::string, PngSize> pages;
    for (const auto& e : manifestEntriesOfKind(manifest, "atlas")) {
        // The base is loaded first and the set switched back before the other two reads, as
        // loadAtlas and imageSize both follow the active set.
        useArtSet("sd");
        ASSERT_TRUE(loadAtlas(e.name, base[e.name])) << e.name;
        useArtSet(GetParam().dir);
        ASSERT_TRUE(loadAtlas(e.name, docs[e.name])) << e.name;
        pages[e.name] = imageSize(docs[e.name]["meta"]["image"].GetString());
    }
    const auto frames = manifestEntriesOfKind(manifest, "frame");
    ASSERT_FALSE(frames.empty());
    for (const auto& e : frames) {
        // An entry's atlas is the last atlas line above it, or empty if there was none. Stopping
        // here also keeps docs[e.atlas] from inserting a null document, which cannot be indexed by
        // "frames".
        ASSERT_TRUE(docs.count(e.atlas)) << e.name << ": no atlas line before it";
        const auto& all = docs[e.atlas]["frames"];
        ASSERT_TRUE(all.HasMember(e.name.c_str())) << e.name << " not in " << e.atlas << " (" << GetParam().dir << ")";
        const auto& fr = all[e.name.c_str()];
        const auto& r = fr["frame"];
        int x = r["x"].GetInt(), y = r["y"].GetInt(), w = r["w"].GetInt(), h = r["h"].GetInt();
        // A frame may touch the right and bottom edges: on a page 512 wide, x = 448 with w = 64
        // passes and x = 449 does not. A page that could not be read has size 0, so its frames
        // fail.
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= pages[e.atlas].w && y + h <= pages[e.atlas].h)
            << e.name << " (" << x << "," << y << " " << w << "x" << h << ") outside " << e.atlas;
        // Frames must be stored upright and untrimmed: a source size equal to the packed size
        // means no transparent border was cut away.
        EXPECT_FALSE(fr["rotated"].GetBool()) << e.name;
        EXPECT_EQ(fr["sourceSize"]["w"].GetInt(), w) << e.name;
        EXPECT_EQ(fr["sourceSize"]["h"].GetInt(), h) << e.name;
        EXPECT_EQ(fr["spriteSourceSize"]["w"].GetInt(), w) << e.name;
        // Only sizes are compared, so a frame may sit at another place on the page in each set. A
        // 30x20 frame in "sd" must be 120x80 in "ipadhd". The "sd" atlas has to hold the same name
        // for this lookup.
        const auto& b = base[e.atlas]["frames"][e.name.c_str()]["frame"];
        EXPECT_EQ(w, b["w"].GetInt() * GetParam().scale) << e.name;
        EXPECT_EQ(h, b["h"].GetInt() * GetParam().scale) << e.name;
    }
}

TEST_P(ArtLibraryTest, EveryAtlasFrameIsListedOnceAcrossAllAtlases) {
    // The frame test above goes from the manifest to the atlases; this one goes the other way and
    // finds frames that nobody listed.
    std::set<std::string> listed;
    for (const auto& e : manifestEntriesOfKind(manifest, "frame")) listed.insert(e.name);
    // Maps each frame name to the atlas it was met in. The lookup comes before the insertion, so a
    // first meeting passes and a second can name both atlases.
    std::map<std::string, std::string> seen;
    for (const auto& e : manifestEntriesOfKind(manifest, "atlas")) {
        rapidjson::Document doc;
        ASSERT_TRUE(loadAtlas(e.name, doc)) << e.name;
        for (auto it = doc["frames"].MemberBegin(); it != doc["frames"].MemberEnd(); ++it) {
            std::string name = it->name.GetString();
            EXPECT_TRUE(listed.count(name)) << name << " in " << e.name << " is not in the manifest";
            // One sprite-frame cache holds every atlas, so names must not repeat.
            EXPECT_FALSE(seen.count(name)) << name << " is in both " << seen[name] << " and " << e.name;
            seen[name] = e.name;
        }
    }
}

// Pieces are compared only within their own band, so far, mid and near may have different heights.
TEST_P(ArtLibraryTest, BandPiecesOfALocationLineUp) {
    for (int n = 1; n <= 5; ++n) {
        const std::string atlas = "location" + std::to_string(n);
        rapidjson::Document doc;
        ASSERT_TRUE(loadAtlas(atlas, doc)) << atlas;
        for (const char* band : {"far", "mid", "near"}) {
            // -1 means nothing measured yet. The first piece sets the height, so heights of 120,
            // 120 and 118 fail at the third.
            int height = -1;
            for (int i = 1; i <= 3; ++i) {
                const std::string name = atlas + "_" + band + std::to_string(i);
                ASSERT_TRUE(doc["frames"].HasMember(name.c_str())) << name;
                int h = doc["frames"][name.c_str()]["frame"]["h"].GetInt();
                if (height < 0) height = h;
                EXPECT_EQ(h, height) << name << " differs in height from the rest of its band";
            }
        }
    }
}

// Reads the text .fnt line by line: "common" gives the page size, "page" its file, "chars" the
// declared count and each "char" one glyph rectangle. The "common" line must come before the
// glyphs, which are checked against its size as they are read.
TEST_P(ArtLibraryTest, BitmapFontsCoverPrintableAsciiInsideTheirPage) {
    const auto fonts = manifestEntriesOfKind(manifest, "bmfont");
    ASSERT_FALSE(fonts.empty());
    for (const auto& e : fonts) {
        auto& files = engine::FileUtils::shared();
        std::string path = files.fullPathForFilename(e.name);
        ASSERT_NE(path.find(std::string("/published/") + GetParam().dir + "/"), std::string::npos)
            << e.name << " resolved to '" << path << "'";
        auto text = files.getFileData(e.name);
        ASSERT_TRUE(text) << e.name;
        std::string pageFile;
        // Starting count at -1 makes a font without a "chars" line fail the comparison even if no
        // glyph was read.
        int scaleW = 0, scaleH = 0, count = -1;
        std::set<int> ids;
        std::istringstream lines(*text);
        std::string line;
        // The leading space and the "=" stop key "x" from matching "xoffset". In "char id=65 x=12
        // y=8", " x=" is found at 10, the value starts at 13 and ends before the space at 15,
        // giving "12". For the last field the length is huge and substr stops at the line's end. A
        // missing key gives an empty string, on which std::stoi throws and the test fails.
        auto field = [](const std::string& l, const std::string& key) {
            size_t at = l.find(" " + key + "=");
            return at == std::string::npos ? std::string() : l.substr(at + key.size() + 2, l.find(' ', at + 1) - at - key.size() - 2);
        };
        while (std::getline(lines, line)) {
            // rfind with position 0 is a prefix test. The space in each prefix keeps "char " and
            // "chars " apart.
            if (line.rfind("common ", 0) == 0) {
                scaleW = std::stoi(field(line, "scaleW"));
                scaleH = std::stoi(field(line, "scaleH"));
            } else if (line.rfind("page ", 0) == 0) {
                pageFile = field(line, "file");
                // The file name is written in quotes, so its first and last characters are
                // dropped.
                if (pageFile.size() >= 2 && pageFile.front() == '"') pageFile = pageFile.substr(1, pageFile.size() - 2);
            } else if (line.rfind("chars ", 0) == 0) {
                count = std::stoi(field(line, "count"));
            } else if (line.rfind("char ", 0) == 0) {
                int id = std::stoi(field(line, "id")), x = std::stoi(field(line, "x")), y = std::stoi(field(line, "y"));
                int w = std::stoi(field(line, "width")), h = std::stoi(field(line, "height"));
                EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= scaleW && y + h <= scaleH) << e.name << " char " << id;
                ids.insert(id);
            }
        }
        // The set keeps an id once, so a repeated char line leaves it smaller than the declared
        // count.
        EXPECT_EQ(count, int(ids.size())) << e.name;
        // Codes 32 to 126, from space to tilde, are 95 characters.
        for (int c = 32; c < 127; ++c) EXPECT_TRUE(ids.count(c)) << e.name << " lacks char " << c;
        // The page sits beside the .fnt file.
        std::string dir = path.substr(0, path.rfind('/') + 1);
        // Read by its exact path instead of through the search paths, so a page of the same name
        // from another directory cannot stand in for it.
        auto page = engine::FileUtils::readFile(dir + pageFile);
        ASSERT_TRUE(page) << e.name << ": page " << pageFile << " missing";
        PngSize size = pngSize(*page);
        // The glyphs were checked against the declared size; this match ties them to the real
        // page.
        EXPECT_EQ(size.w, scaleW) << e.name;
        EXPECT_EQ(size.h, scaleH) << e.name;
    }
}

TEST_P(ArtLibraryTest, SharedFontResolvesWithItsLicence) {
    // Unlike an image, a font need not lie in the set's own directory; each set only has to find
    // it.
    for (const auto& e : manifestEntriesOfKind(manifest, "font")) {
        std::string path = engine::FileUtils::shared().fullPathForFilename(e.name);
        ASSERT_FALSE(path.empty()) << e.name;
        auto data = engine::FileUtils::readFile(path);
        ASSERT_TRUE(data && data->size() > 1000) << e.name;
        // TrueType files start with the sfnt version 0x00010000.
        EXPECT_EQ(data->substr(0, 4), std::string("\0\1\0\0", 4)) << e.name;
        // The suffix is added to the whole resolved name, so arial.ttf needs arial.ttf.LICENSE in
        // the same directory.
        EXPECT_TRUE(engine::FileUtils::fileExists(path + ".LICENSE")) << e.name << " has no licence beside it";
    }
}

// Runs the whole suite once per set. The directory name becomes the test's suffix, so it must
// consist of letters, digits or underscores. For "sd" the scale checks compare the set with
// itself.
INSTANTIATE_TEST_SUITE_P(ArtSets, ArtLibraryTest,
                         ::testing::Values(ArtSet{"sd", 1}, ArtSet{"hd", 2}, ArtSet{"ipadhd", 4}),
                         [](const auto& info) { return std::string(info.param.dir); });

} // namespace
