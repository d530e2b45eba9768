#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {

// A bitmap font in the AngelCode BMFont text format (.fnt) with one page image.
// All numbers are pixels of the page image.
struct BMFontGlyph {
    Rect rect;  // in the page, origin top-left
    float xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct BMFontConfiguration {
    std::string face;
    float size = 0;
    float outline = 0;  // pixels of outline drawn around each glyph, 0 when none
    float lineHeight = 0;
    float base = 0;
    std::string pageFile;  // as written in the file
    std::map<std::uint32_t, BMFontGlyph> glyphs;
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> kernings;

    // Parses .fnt text; null and a log line naming `what` when it is not a font.
    static std::unique_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& what);
    // Reads and parses an asset, cached by resolved path. Null (logged) when bad.
    static const BMFontConfiguration* load(const std::string& fntFile, std::string* fullPath = nullptr);
    static void purgeCache();
};

} // namespace engine
