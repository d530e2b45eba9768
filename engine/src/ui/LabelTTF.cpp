/*
 * Renders text with FreeType into a texture that the label then shows as a sprite would. Each
 * setter stores its value and calls render, which finds the font, sets the pixel size, breaks the
 * text into lines, draws the glyphs into a one-byte coverage image and turns that into white RGBA.
 * Faces are shared by all labels through FontLibrary, so render sets the size on the face before
 * any measuring. Layout is done in pixels, and the texture's scale factor brings the result back
 * to points.
 */
#include "engine/ui/LabelTTF.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

constexpr const char* kDefaultFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// One FreeType library and one face per font file for the whole process.
class FontLibrary {
public:
    static FontLibrary& shared() {
        static FontLibrary library;
        return library;
    }
    ~FontLibrary() {
        // Faces go before the library, since closing the library also frees the faces it still has
        // and would leave these pointers dangling.
        for (auto& [path, font] : faces_) FT_Done_Face(font.face);
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Face face(const std::string& path) {
        if (!library_) return nullptr;
        auto it = faces_.find(path);
        // Callers share this face: its pixel size and glyph slot hold whatever the last user put
        // there. A font that fails to load is not stored, so the next call reads it again.
        if (it != faces_.end()) return it->second.face;
        auto bytes = FileUtils::readFile(path);
        if (!bytes) return nullptr;
        Font font;
        // FreeType does not copy the data. Behind a pointer the string keeps its address when the
        // Font moves into the map; a string held directly could move its bytes along with it.
        font.bytes = std::make_unique<std::string>(std::move(*bytes));
        if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(font.bytes->data()),
                               static_cast<FT_Long>(font.bytes->size()), 0, &font.face) != 0) {
            logWarning("LabelTTF: %s is not a font FreeType can read", path.c_str());
            return nullptr;
        }
        FT_Face face = font.face;
        faces_[path] = std::move(font);
        return face;
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&library_) != 0) {
            // With no library, face returns null and labels end up without a texture instead of
            // failing here.
            library_ = nullptr;
            logWarning("LabelTTF: FreeType cannot start");
        }
    }
    struct Font {
        std::unique_ptr<std::string> bytes;  // FreeType reads from it for the face's life
        FT_Face face = nullptr;
    };
    FT_Library library_ = nullptr;
    std::map<std::string, Font> faces_;
};

std::string resolveFont(const std::string& name) {
    auto& files = FileUtils::shared();
    // The first hit wins. "Title" is looked for as "Title", "Title.ttf", "fonts/Title" and
    // "fonts/Title.ttf".
    for (const std::string& candidate : {name, name + ".ttf", "fonts/" + name, "fonts/" + name + ".ttf"}) {
        std::string full = files.fullPathForFilename(candidate);
        if (!full.empty()) return full;
    }
    // Said once per missing name: edit boxes and labels ask again on every change.
    static std::set<std::string> reported;
    // insert reports true only when the name was not in the set yet.
    bool first = reported.insert(name).second;
    for (const char* fallback : kDefaultFonts) {
        if (FileUtils::fileExists(fallback)) {
            if (first) log("LabelTTF: font %s not found, using %s", name.c_str(), fallback);
            return fallback;
        }
    }
    logWarning("LabelTTF: font %s not found and no default font is installed", name.c_str());
    // An empty path leaves the label's stored path empty, so its next render searches again.
    return "";
}

struct PlacedGlyph {
    std::uint32_t cp;
    float x;  // pen position in pixels from the line start
};
struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
};

float advanceOf(FT_Face face, std::uint32_t cp) {
    // Measures at the size currently set on the face. FreeType gives advances in 64ths of a pixel,
    // so 640 means 10 pixels. A character that cannot be loaded takes no width.
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<float>(face->glyph->advance.x) / 64.0f;
}

// Breaks text into lines at '\n' and, with a width, between words.
std::vector<TextLine> breakLines(FT_Face face, const std::vector<std::uint32_t>& cps, float maxWidth) {
    // Starting with one line gives empty text the height of a line.
    std::vector<TextLine> lines(1);
    std::size_t lineStartInWord = 0;  // index in the current line's glyphs where the last word starts
    for (std::uint32_t cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            lineStartInWord = 0;
            continue;
        }
        TextLine& line = lines.back();
        float advance = advanceOf(face, cp);
        // The space itself is about to be stored at size(), so the next word starts one after it.
        // 0 means the line has no space yet.
        if (cp == ' ') lineStartInWord = line.glyphs.size() + 1;
        // A space never starts a new line. The check for an empty line lets a character wider than
        // the box stand alone instead of leaving a blank line before it.
        if (maxWidth > 0 && cp != ' ' && line.width + advance > maxWidth && !line.glyphs.empty()) {
            // Move the word being written to a new line (or break it when it is the whole line).
            TextLine next;
            // With a width of 50 and 10 for each character, "aaa bbb" overflows at the second b.
            // The last word starts at index 4, so the cut is 4 and the offset 40: the first b
            // moves to x 0 on a new line of width 10. The old line keeps "aaa " at 40, and
            // dropping the trailing space makes it 30. When no part of the word is written yet,
            // the new line starts empty.
            std::size_t cut = lineStartInWord > 0 && lineStartInWord <= line.glyphs.size() ? lineStartInWord
                                                                                         : line.glyphs.size();
            float offset = cut < line.glyphs.size() ? line.glyphs[cut].x : line.width;
            for (std::size_t i = cut; i < line.glyphs.size(); ++i)
                next.glyphs.push_back({line.glyphs[i].cp, line.glyphs[i].x - offset});
            next.width = line.width - offset;
            line.glyphs.resize(cut);
            // Trailing spaces do not count toward the width used for alignment.
            line.width = offset;
            while (!line.glyphs.empty() && line.glyphs.back().cp == ' ') {
                line.width = line.glyphs.back().x;
                line.glyphs.pop_back();
            }
            lines.push_back(std::move(next));
            // The moved word now begins its line with no space before it, so if it overflows again
            // it is broken in the middle.
            lineStartInWord = 0;
        }
        // Fetched again because the character belongs on the new line, and because push_back may
        // have moved the lines and left the earlier reference dangling.
        TextLine& current = lines.back();
        current.glyphs.push_back({cp, current.width});
        current.width += advance;
    }
    return lines;
}

} // namespace

LabelTTF* LabelTTF::create() {
    auto* label = new LabelTTF();
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    LabelTTF* label = create();
    // The fields are set directly so that the text is rendered once, not once for each setter.
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->render();
    return label;
}

void LabelTTF::setString(const std::string& text) {
    // A label without a texture is rendered again even for the same text, which gives an earlier
    // failure another chance.
    if (text == text_ && texture_) return;
    text_ = text;
    render();
}

void LabelTTF::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    // The stored path belongs to the old name; while it is filled, render does not look the font
    // up.
    fontPath_.clear();
    render();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size;
    render();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    render();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    render();
}

void LabelTTF::render() {
    if (fontPath_.empty()) fontPath_ = resolveFont(fontName_);
    FT_Face face = fontPath_.empty() ? nullptr : FontLibrary::shared().face(fontPath_);
    const float scale = Director::shared().getContentScaleFactor();
    // Font sizes and boxes come from designer files and text of any length. Each
    // size is checked as a float, where every value is defined, and held to the
    // texture limit before it becomes a pixel count.
    const float limit = static_cast<float>(Texture2D::maxSize());
    bool clamped = false;
    auto held = [&](float pixels) {
        // Any comparison with a NaN is false, so one falls through to the limit along with values
        // that are too big.
        if (pixels <= limit) return pixels;
        clamped = true;  // too big, infinite or not a number
        return limit;
    };
    // A side of 0 (or less, or not a number) means "as big as the text".
    auto boxSide = [&](float points) {
        const float pixels = points * scale;
        return pixels > 0 ? held(pixels) : 0.0f;
    };
    float pixelSize = fontSize_ * scale;
    // Sizes below one pixel, negative or not a number all become 1.
    pixelSize = pixelSize >= 1 ? held(pixelSize) : 1.0f;
    // A width of 0 tells FreeType to use the height for both. This must come before the metrics
    // and breakLines, which read the face at its current size.
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixelSize))) != 0) {
        // Without a usable font the label has no texture but keeps the size of its box. The text
        // is still stored for a later render.
        setTexture(nullptr);
        setContentSize(dimensions_);
        return;
    }
    const float ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    // Metrics are in 64ths of a pixel too. Rounding up keeps the lines a whole number of pixels
    // apart.
    const float lineHeight = std::ceil(static_cast<float>(face->size->metrics.height) / 64.0f);
    const float boxW = boxSide(dimensions_.width), boxH = boxSide(dimensions_.height);
    std::vector<TextLine> lines = breakLines(face, utf8::decode(text_), boxW);
    float textW = 0;
    for (const TextLine& line : lines) textW = std::max(textW, line.width);
    const float textH = lineHeight * static_cast<float>(lines.size());
    // A given box side fixes the image side and text beyond it is cut off. textW and textH stay
    // unclamped, as the alignment needs the text's real extent.
    const float imageW = boxW > 0 ? boxW : held(textW), imageH = boxH > 0 ? boxH : held(textH);
    if (clamped)
        log("LabelTTF: font size %g and box %gx%g (text %gx%g pixels) held to the %d pixel texture limit",
            static_cast<double>(fontSize_), static_cast<double>(dimensions_.width),
            static_cast<double>(dimensions_.height), static_cast<double>(textW), static_cast<double>(textH),
            Texture2D::maxSize());
    // Empty text has no width, so at least one pixel is kept on each side.
    const int width = std::max(1, static_cast<int>(std::ceil(imageW)));
    const int height = std::max(1, static_cast<int>(std::ceil(imageH)));

    float top = 0;  // first line's top, pixels from the image top
    // In an image 100 high, text of 40 starts at 30 when centred and at 60 at the bottom. Text
    // taller than the image gets a negative top, so centred text loses the same amount at both
    // ends.
    if (vAlignment_ == TextVAlignment::Center) top = (static_cast<float>(height) - textH) / 2;
    if (vAlignment_ == TextVAlignment::Bottom) top = static_cast<float>(height) - textH;

    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height, 0);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const TextLine& line = lines[l];
        float left = 0;
        if (hAlignment_ == TextHAlignment::Center) left = (static_cast<float>(width) - line.width) / 2;
        if (hAlignment_ == TextHAlignment::Right) left = static_cast<float>(width) - line.width;
        // Image rows count downward. With a line height of 20 and an ascender of 15, the third
        // line's baseline is 40 + 15 = 55 below top.
        const float baseline = top + static_cast<float>(l) * lineHeight + ascender;
        // Lines and glyphs far outside the image are skipped before their
        // positions become pixels: text larger than the image may lie anywhere.
        const float reach = 2 * limit;
        // Put as "not inside", so a position that is not a number is skipped as well. What passes
        // is small enough to be rounded to an int.
        if (!(baseline > -reach && baseline < static_cast<float>(height) + reach)) continue;
        for (const PlacedGlyph& g : line.glyphs) {
            const float penX = left + g.x;
            if (!(penX > -reach && penX < static_cast<float>(width) + reach)) continue;
            // Draws the glyph into the face's single slot, so the bitmap is valid only until the
            // next load. A glyph that fails is left blank.
            if (FT_Load_Char(face, g.cp, FT_LOAD_RENDER) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            int x0 = static_cast<int>(std::lround(penX)) + face->glyph->bitmap_left;
            // bitmap_top counts up from the baseline to the glyph's first row, so it is
            // subtracted: baseline 55 and top 12 start at row 43.
            int y0 = static_cast<int>(std::lround(baseline)) - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                int y = y0 + static_cast<int>(row);
                if (y < 0 || y >= height) continue;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    int x = x0 + static_cast<int>(col);
                    if (x < 0 || x >= width) continue;
                    // pitch is the bytes from one row to the next and can be more than the width,
                    // so it has to be used for the step.
                    std::uint8_t value = bitmap.buffer[row * static_cast<unsigned>(std::abs(bitmap.pitch)) + col];
                    auto& dst = coverage[static_cast<std::size_t>(y) * width + x];
                    // Neighbouring glyph boxes can overlap; keeping the larger value stops the
                    // blank edge of one from erasing the other.
                    dst = std::max(dst, value);
                }
            }
        }
    }
    // White, premultiplied: the label's colour tints it when drawn.
    std::vector<std::uint8_t> rgba(coverage.size() * 4);
    // Coverage of 128 becomes 128 in all four channels, which is half-transparent white once
    // multiplied by its alpha.
    for (std::size_t i = 0; i < coverage.size(); ++i)
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = rgba[i * 4 + 3] = coverage[i];
    // The last argument marks the pixels as premultiplied and must match how they were filled
    // above.
    Texture2D* texture = Texture2D::createWithRgba(std::move(rgba), width, height, true);
    // At a scale of 2 an image 200 pixels wide counts as 100 points.
    if (texture) texture->setScaleFactor(scale);
    // Kept across setTexture, so a new image does not cost the label the anchor its owner chose.
    Vec2 anchor = anchorPoint_;
    setTexture(texture);
    anchorPoint_ = anchor;
}

} // namespace engine
