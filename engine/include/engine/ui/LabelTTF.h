#pragma once
#include <string>

#include "engine/ui/Sprite.h"
#include "engine/ui/TextAlignment.h"

namespace engine {

// Text rasterised from a TrueType font into a texture of its own. The font name
// is an asset name ("fonts/arial.ttf"); a bare family name also tries
// "<name>.ttf" and "fonts/<name>.ttf", then the system's default font (logged).
// With dimensions (0, 0) the label is as big as its text; otherwise text wraps at
// the width and is aligned inside the box. Size is in points. Anchor is the centre.
class LabelTTF : public Sprite {
public:
    // The font of a label or field that names none: the one an app ships at
    // this asset path.
    static constexpr const char* kDefaultFont = "fonts/arial.ttf";

    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(),
                            TextHAlignment hAlignment = TextHAlignment::Center,
                            TextVAlignment vAlignment = TextVAlignment::Top);
    static LabelTTF* create();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // The font file actually used ("" when none could be loaded).
    const std::string& getResolvedFontPath() const { return fontPath_; }

protected:
    LabelTTF() = default;
    void render();

    std::string text_;
    std::string fontName_ = kDefaultFont;
    std::string fontPath_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Center;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
};

} // namespace engine
