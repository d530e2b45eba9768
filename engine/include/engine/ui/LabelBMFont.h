#pragma once
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"
#include "engine/ui/TextAlignment.h"

namespace engine {

struct BMFontConfiguration;
class Texture2D;

// Text drawn from a bitmap font (.fnt + its page image): one quad per glyph, all
// from one texture, so a label is one draw call. Lines break at '\n' and are
// aligned within the widest line. Anchor is the centre by default.
class LabelBMFont : public Node {
public:
    // Null and a log line when the font or its page cannot be loaded.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile,
                               TextHAlignment alignment = TextHAlignment::Left);
    // An empty label that shows nothing until given a font.
    static LabelBMFont* create();
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return alignment_; }
    Texture2D* getTexture() const { return texture_; }
    const BMFontConfiguration* getConfiguration() const { return font_; }

    struct Glyph {
        Rect quad;     // node space, points
        Rect texRect;  // page pixels, origin top-left
        // Texture coordinates of texRect on the page, worked out once at layout.
        float u0 = 0, u1 = 0, vTop = 0, vBottom = 0;
    };
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelBMFont() { anchorPoint_ = Vec2(0.5f, 0.5f); }
    void layout();

    std::string text_;
    std::string fntFile_;
    const BMFontConfiguration* font_ = nullptr;
    Texture2D* texture_ = nullptr;
    TextHAlignment alignment_ = TextHAlignment::Left;
    std::vector<Glyph> glyphs_;

private:
    // The glyphs' triangles in world points as last drawn, and what they were made
    // from: a label that neither moved nor changed (most of a HUD's, most frames)
    // hands them over again in one piece.
    std::vector<Vertex> drawn_;
    AffineTransform drawnTransform_;
    Color4B drawnColour_;
    Size drawnArea_;
    bool drawnValid_ = false;
};

} // namespace engine
