/*
 * Turns the text form of a bitmap font description into glyph rectangles, offsets, advances and
 * kerning pairs, and shares each parsed font between callers. load resolves the name to a full
 * path and looks there in the cache; on a miss it reads the file and hands the text to parse,
 * which splits each line into a tag and its fields. Failures are not cached, so a later load tries
 * the file again. The cache owns the fonts and callers hold plain pointers, which stay valid until
 * purgeCache.
 */
#include "engine/ui/BMFontConfiguration.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::size_t from) {
    std::map<std::string, std::string> out;
    std::size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // The key is everything up to the next '=', so a stray word joins the key after it: "foo
        // bar=1" gives the key "foo bar". Text with no '=' left ends the loop and is dropped.
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::size_t v = eq + 1;
        std::string value;
        // Quotes let a value hold spaces. For face="My Font" the opening quote is at 5 and the
        // closing one at 13, so 7 characters from 6 are taken and scanning goes on at 14. An
        // unclosed quote takes the rest of the line.
        if (v < line.size() && line[v] == '"') {
            std::size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            std::size_t end = line.find_first_of(" \t\r", v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// A number field as written; nothing when missing, unreadable or not finite
// ("inf" and "nan" read as numbers but would poison every layout sum they enter).
std::optional<float> finiteNum(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return std::nullopt;
    try {
        // stof stops at the first character it cannot use, so "12px" reads as 12. It throws when
        // there is no number or it is out of range, and the catch turns that into nothing.
        const float value = std::stof(it->second);
        if (std::isfinite(value)) return value;
    } catch (...) {
    }
    return std::nullopt;
}

float num(const std::map<std::string, std::string>& f, const char* key) { return finiteNum(f, key).value_or(0); }

// A character code field: a whole number within Unicode, else nothing.
std::optional<std::uint32_t> codePoint(const std::map<std::string, std::string>& f, const char* key) {
    const std::optional<float> value = finiteNum(f, key);
    // A float holds every whole number up to 16777216 exactly, well above 0x10FFFF, so no
    // character code is changed by passing through one. 65.5 fails the floor test.
    if (!value || *value < 0 || *value > 0x10FFFF || *value != std::floor(*value)) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::map<std::string, std::unique_ptr<BMFontConfiguration>>& cache() {
    static std::map<std::string, std::unique_ptr<BMFontConfiguration>> fonts;
    return fonts;
}

} // namespace

std::unique_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& what) {
    auto font = std::make_unique<BMFontConfiguration>();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false, sawPage = false;
    while (std::getline(in, line)) {
        std::size_t space = line.find(' ');
        std::string tag = line.substr(0, space);
        if (space == std::string::npos) continue;
        auto f = fields(line, space + 1);
        if (tag == "info") {
            font->face = f["face"];
            font->size = num(f, "size");
        } else if (tag == "common") {
            font->lineHeight = num(f, "lineHeight");
            font->base = num(f, "base");
            if (num(f, "pages") > 1) log("BMFont: %s has several pages; only page 0 is used", what.c_str());
            sawCommon = true;
        } else if (tag == "page") {
            // A missing id reads as 0, so a page line without one counts as page 0.
            if (num(f, "id") == 0) {
                font->pageFile = f["file"];
                sawPage = true;
            }
        } else if (tag == "char") {
            // Glyphs on other pages are dropped, since a stored glyph has no page and would be cut
            // out of the wrong image.
            if (num(f, "page") != 0) continue;
            BMFontGlyph g;
            g.rect = Rect(num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height"));
            g.xOffset = num(f, "xoffset");
            g.yOffset = num(f, "yoffset");
            g.xAdvance = num(f, "xadvance");
            const std::optional<std::uint32_t> id = codePoint(f, "id");
            if (!id) {
                log("BMFont: %s has a char with id %s, not a character code; skipped", what.c_str(), f["id"].c_str());
                continue;
            }
            // A repeated id replaces the earlier glyph.
            font->glyphs[*id] = g;
        } else if (tag == "kerning") {
            const std::optional<std::uint32_t> first = codePoint(f, "first");
            const std::optional<std::uint32_t> second = codePoint(f, "second");
            // The key order is left character, then right; the label looks pairs up the same way.
            if (first && second) font->kernings[{*first, *second}] = num(f, "amount");
        }
    }
    // A missing lineHeight was read as 0 and fails here, so a returned font has a page file name
    // and a positive line height.
    if (!sawCommon || !sawPage || font->pageFile.empty() || font->lineHeight <= 0) {
        logWarning("BMFont: %s is not a bitmap font (needs common lineHeight and page 0)", what.c_str());
        return nullptr;
    }
    return font;
}

const BMFontConfiguration* BMFontConfiguration::load(const std::string& fntFile, std::string* fullPath) {
    std::string full = FileUtils::shared().fullPathForFilename(fntFile);
    if (full.empty()) {
        logWarning("BMFont: font file %s not found", fntFile.c_str());
        return nullptr;
    }
    // Written before the cache lookup and the read, so the caller gets the path on a cache hit
    // too, and even when the file then fails to parse.
    if (fullPath) *fullPath = full;
    auto it = cache().find(full);
    if (it != cache().end()) return it->second.get();
    auto text = FileUtils::readFile(full);
    if (!text) {
        logWarning("BMFont: cannot read %s", full.c_str());
        return nullptr;
    }
    auto font = parse(*text, full);
    if (!font) return nullptr;
    // Moving the unique_ptr into the map hands over ownership but leaves the font at the same
    // address, so this pointer stays good.
    const BMFontConfiguration* result = font.get();
    cache()[full] = std::move(font);
    return result;
}

void BMFontConfiguration::purgeCache() { cache().clear(); }

} // namespace engine
