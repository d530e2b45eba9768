/*
 * Draws text from glyph rectangles on a bitmap font's page image. setFntFile chooses the font and
 * its page, and layout turns the text into one quad for each glyph with an area and sets the
 * content size. draw maps those quads to world triangles and keeps them for later frames until the
 * transform, colour or visible area changes. A new font, text or alignment runs layout again,
 * which also marks the kept triangles as out of date.
 */
#include "engine/ui/LabelBMFont.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"
#include "engine/ui/Utf8.h"

namespace engine {

LabelBMFont* LabelBMFont::create() {
    auto* label = new LabelBMFont();
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, TextHAlignment alignment) {
    LabelBMFont* label = create();
    label->alignment_ = alignment;
    // The label is already autoreleased, so returning null here leaves nothing for the caller to
    // free.
    if (!label->setFntFile(fntFile)) return nullptr;
    label->setString(text);
    return label;
}

// Only the texture is retained; the font belongs to the BMFontConfiguration cache and must not be
// released here.
LabelBMFont::~LabelBMFont() { setRetained(texture_, static_cast<Texture2D*>(nullptr)); }

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    std::string full;
    const BMFontConfiguration* font = BMFontConfiguration::load(fntFile, &full);
    // Nothing in the label changes until both font and page are loaded, so a failed call leaves
    // the old font showing.
    if (!font) return false;
    auto slash = full.find_last_of('/');
    // The page is named relative to the .fnt file, and may lie outside its folder
    // (a font packed into an atlas names the atlas's image).
    std::string beside = std::filesystem::path((slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) +
                                               font->pageFile).lexically_normal().string();
    // The joined path is tidied first, so "fonts/../atlas/a.png" becomes "atlas/a.png". With no
    // such file, the bare page name goes to the texture cache.
    Texture2D* texture = FileUtils::fileExists(beside) ? TextureCache::shared().addImage(beside)
                                                      : TextureCache::shared().addImage(font->pageFile);
    if (!texture) {
        log("LabelBMFont: page %s of %s cannot be loaded", font->pageFile.c_str(), fntFile.c_str());
        return false;
    }
    font_ = font;
    fntFile_ = fntFile;
    setRetained(texture_, texture);
    layout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_ && !glyphs_.empty()) return;
    text_ = text;
    layout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void LabelBMFont::layout() {
    glyphs_.clear();
    drawnValid_ = false;
    if (!font_ || !texture_) {
        setContentSize(Size());
        return;
    }
    // The font file measures in page pixels; dividing by the scale gives node units, so 64 pixels
    // at a scale of 2 take 32.
    const float s = texture_->getScaleFactor();
    const float lineHeight = font_->lineHeight / s;
    std::vector<std::uint32_t> cps = utf8::decode(text_);
    int lines = 1;
    // Lines are counted first because y grows upward: the first line starts at the full height and
    // later ones go down from it.
    for (std::uint32_t cp : cps)
        if (cp == '\n') ++lines;
    const float height = lines * lineHeight;

    struct Line {
        std::size_t first;
        float width;
    };
    // Each entry keeps the index of its line's first glyph and the line's width, for the alignment
    // pass at the end.
    std::vector<Line> lineInfo{{0, 0}};
    float penX = 0, maxWidth = 0;
    int line = 0;
    std::uint32_t previous = 0;
    std::size_t missing = 0;
    for (std::uint32_t cp : cps) {
        if (cp == '\n') {
            lineInfo.back().width = penX;
            maxWidth = std::max(maxWidth, penX);
            penX = 0;
            ++line;
            // Reset so that the last character of one line does not kern with the first of the
            // next.
            previous = 0;
            lineInfo.push_back({glyphs_.size(), 0});
            continue;
        }
        auto g = font_->glyphs.find(cp);
        if (g == font_->glyphs.end()) {
            // A character the font lacks takes no room and leaves previous alone, so its
            // neighbours are kerned as if they stood side by side.
            ++missing;
            continue;
        }
        auto kern = font_->kernings.find({previous, cp});
        if (kern != font_->kernings.end()) penX += kern->second / s;
        const BMFontGlyph& glyph = g->second;
        // With two lines of 20 the height is 40. On the second line, at a scale of 1, a glyph with
        // yOffset 4 has its top at 40 - 20 - 4 = 16, and if it is 12 high its quad starts at 4.
        float top = height - line * lineHeight - glyph.yOffset / s;
        Rect quad(penX + glyph.xOffset / s, top - glyph.rect.size.height / s, glyph.rect.size.width / s,
                  glyph.rect.size.height / s);
        // A space has no area, so it gets no quad, but it still moves the pen below.
        if (glyph.rect.size.width > 0 && glyph.rect.size.height > 0) {
            const float w = static_cast<float>(texture_->getPixelsWide());
            const float h = static_cast<float>(texture_->getPixelsHigh());
            const Rect& r = glyph.rect;
            // Page rows count from the top and v from the bottom, hence 1 minus. On a page 256
            // high, a glyph in rows 0 to 64 gets vTop 1 and vBottom 0.75.
            glyphs_.push_back({quad, r, r.getMinX() / w, r.getMaxX() / w, 1 - r.getMinY() / h, 1 - r.getMaxY() / h});
        }
        penX += glyph.xAdvance / s;
        previous = cp;
    }
    lineInfo.back().width = penX;
    maxWidth = std::max(maxWidth, penX);
    if (missing) log("LabelBMFont: %zu character(s) of \"%s\" are not in %s", missing, text_.c_str(), fntFile_.c_str());

    if (alignment_ != TextHAlignment::Left) {
        for (std::size_t l = 0; l < lineInfo.size(); ++l) {
            // A line's glyphs end where the next line's begin, so an empty line has an empty
            // range. With a widest line of 100, a line of 60 shifts by 40 to the right, or by 20
            // when centred.
            std::size_t end = l + 1 < lineInfo.size() ? lineInfo[l + 1].first : glyphs_.size();
            float shift = maxWidth - lineInfo[l].width;
            if (alignment_ == TextHAlignment::Center) shift /= 2;
            for (std::size_t i = lineInfo[l].first; i < end; ++i) glyphs_[i].quad.origin.x += shift;
        }
    }
    setContentSize(Size(maxWidth, height));
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_ || glyphs_.empty()) return;
    std::uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0) return;
    // A premultiplied texture needs its tint multiplied by alpha too: red 200 at alpha 128 becomes
    // 200 * 128 / 255 = 100. Otherwise the colour stays as it is.
    Color4B c = texture_->hasPremultipliedAlpha()
                    ? Color4B{static_cast<std::uint8_t>(color_.r * alpha / 255),
                              static_cast<std::uint8_t>(color_.g * alpha / 255),
                              static_cast<std::uint8_t>(color_.b * alpha / 255), alpha}
                    : Color4B{color_.r, color_.g, color_.b, alpha};
    TextureId id = texture_->getName(renderer.backend());
    BlendFunc blend = texture_->getBlendFunc();
    // The visible area is part of the test because glyphs beside it were left out; once it moves,
    // they may be needed.
    if (!drawnValid_ || !(nodeToWorld == drawnTransform_) || !(c == drawnColour_) ||
        !(renderer.visibleArea() == drawnArea_)) {
        // The triangles addQuad would make of each glyph, leaving out the same ones.
        drawn_.clear();
        for (const Glyph& g : glyphs_) {
            const float u0 = g.u0, u1 = g.u1, vTop = g.vTop, vBottom = g.vBottom;
            // Corner order is bottom left, bottom right, top left, top right, matched by the
            // texture coordinates below.
            Vec2 p[4] = {nodeToWorld.apply(Vec2(g.quad.getMinX(), g.quad.getMinY())),
                         nodeToWorld.apply(Vec2(g.quad.getMaxX(), g.quad.getMinY())),
                         nodeToWorld.apply(Vec2(g.quad.getMinX(), g.quad.getMaxY())),
                         nodeToWorld.apply(Vec2(g.quad.getMaxX(), g.quad.getMaxY()))};
            Vertex quad[4] = {{p[0].x, p[0].y, u0, vBottom, c},
                              {p[1].x, p[1].y, u1, vBottom, c},
                              {p[2].x, p[2].y, u0, vTop, c},
                              {p[3].x, p[3].y, u1, vTop, c}};
            if (renderer.isBesideFrame(quad)) continue;
            // Two triangles take six vertices. The data pointer is fetched after the resize, which
            // may have moved the storage.
            drawn_.resize(drawn_.size() + 6);
            writeQuadTriangles(drawn_.data() + drawn_.size() - 6, quad);
        }
        drawnTransform_ = nodeToWorld;
        drawnColour_ = c;
        drawnArea_ = renderer.visibleArea();
        drawnValid_ = true;
    }
    renderer.addTriangles(id, blend, drawn_.data(), drawn_.size());
}

} // namespace engine
