/*
 * Checks how text gets from a font file to vertices on the screen, for bitmap font labels and for
 * labels rasterised from system fonts. The early tests read parsed font data and glyph quads
 * directly; the later ones run scenes against a counting or recording backend and look at what a
 * frame drew. Failures are checked through a captured log as well as through null results. Parsed
 * fonts and the Director's backend are shared between tests, so tests that install a local backend
 * depend on what the Director still points to when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "FrameRecordingBackend.h"
#include "UiTest.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Texture2D.h"

using namespace engine;

class LabelTest : public UiTest {
protected:
    void TearDown() override {
        // Fonts stay cached between labels, so without this a later test could get a font parsed
        // by an earlier one. It runs before the base teardown, while what UiTest set up still
        // stands.
        BMFontConfiguration::purgeCache();
        UiTest::TearDown();
    }
};

TEST_F(LabelTest, ParsesBMFontText) {
    auto text = FileUtils::shared().getFileData("font.fnt");
    ASSERT_TRUE(text);
    auto font = BMFontConfiguration::parse(*text, "font.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->face, "Test");
    EXPECT_FLOAT_EQ(font->lineHeight, 12);
    EXPECT_FLOAT_EQ(font->base, 10);
    EXPECT_EQ(font->pageFile, "font.png");
    // An ASSERT, since the at() calls below throw when a glyph or pair is absent.
    ASSERT_EQ(font->glyphs.size(), 4u);
    const BMFontGlyph& a = font->glyphs.at('A');
    EXPECT_EQ(a.rect, Rect(0, 0, 8, 10));
    EXPECT_FLOAT_EQ(a.xOffset, 1);
    EXPECT_FLOAT_EQ(a.yOffset, 2);
    EXPECT_FLOAT_EQ(a.xAdvance, 9);
    // Kernings are keyed by the ordered pair of characters: a B right after an A moves one unit
    // closer to it.
    EXPECT_FLOAT_EQ(font->kernings.at({'A', 'B'}), -1);
}

// Numbers that are not character codes never make a glyph, and numbers that are
// not finite ("inf" and "nan" read as numbers) count as 0.
TEST_F(LabelTest, BMFontCharsWithoutACharacterCodeAreSkipped) {
    // A valid start for each font text below, so that only the char and kerning lines under test
    // can change the outcome.
    const std::string head = "common lineHeight=12 base=10 pages=1\npage id=0 file=\"font.png\"\n";
    // The numeric ids sit at the edges: 4294967296 is 2^32 and would wrap to 0 in 32 bits, 1114112
    // is one past the last Unicode code point, and 65.5 would become 'A' if its fraction were
    // dropped.
    for (const char* id : {"inf", "info", "nan", "-1", "4294967296", "1114112", "65.5"}) {
        LogCapture log;
        // The good char 66 follows the bad one, which shows that skipping a line does not end the
        // parse. The kerning pair names the bad id first, so it has to go as well.
        auto font = BMFontConfiguration::parse(head + "char id=" + id + " width=8 xadvance=9\nchar id=66 xadvance=8\n" +
                                                   "kerning first=" + id + " second=66 amount=-1\n",
                                               "odd.fnt");
        ASSERT_NE(font, nullptr) << id;
        ASSERT_EQ(font->glyphs.size(), 1u) << id;
        EXPECT_EQ(font->glyphs.count(66), 1u);
        EXPECT_TRUE(font->kernings.empty()) << id;
        EXPECT_TRUE(log.contains("odd.fnt has a char with id " + std::string(id))) << id;
    }
    // The id is good here and only the measures are not finite, so the glyph is kept with zeros in
    // their place.
    auto font = BMFontConfiguration::parse(head + "char id=65 x=nan width=inf xoffset=-inf xadvance=infinity\n", "odd.fnt");
    ASSERT_NE(font, nullptr);
    const BMFontGlyph& a = font->glyphs.at('A');
    EXPECT_EQ(a.rect, Rect(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(a.xOffset, 0);
    EXPECT_FLOAT_EQ(a.xAdvance, 0);
    // A line height that is not a number costs the whole font, not just one value.
    EXPECT_EQ(BMFontConfiguration::parse("common lineHeight=nan\npage id=0 file=\"f.png\"\n", "nan.fnt"), nullptr);
}

TEST_F(LabelTest, LaysOutGlyphsWithOffsetsKerningAndLines) {
    LabelBMFont* label = LabelBMFont::create("AB", "font.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A advances 9, kerning -1, B advances 8.
    EXPECT_EQ(label->getContentSize(), Size(16, 12));
    const auto& glyphs = label->getGlyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].quad, Rect(1, 0, 8, 10));  // top at 12 - 2, 10 high
    // B starts at 9 - 1 = 8: A's advance less the kerning.
    EXPECT_EQ(glyphs[1].quad, Rect(8, 0, 8, 10));
    EXPECT_EQ(glyphs[1].texRect, Rect(8, 0, 8, 10));

    label->setString("A\nA A");
    // The second line is the wider one: 9 for each A leaves 4 for the space, 22 in all. Two lines
    // of 12 make 24.
    EXPECT_EQ(label->getContentSize(), Size(22, 24));
    // The space moves the pen but makes no quad, so only the three A's count.
    ASSERT_EQ(label->getGlyphs().size(), 3u);
    EXPECT_FLOAT_EQ(label->getGlyphs()[0].quad.origin.y, 12);  // first line on top
    label->setAlignment(TextHAlignment::Right);
    // The first line is 9 wide in a 22 wide label, so it moves right by 13, and the glyph's own
    // offset of 1 puts it at 14. Centred, it moves by half of that, to 7.5.
    EXPECT_FLOAT_EQ(label->getGlyphs()[0].quad.origin.x, 1 + 22 - 9);
    label->setAlignment(TextHAlignment::Center);
    EXPECT_FLOAT_EQ(label->getGlyphs()[0].quad.origin.x, 1 + (22 - 9) / 2.0f);
}

TEST_F(LabelTest, BMFontLabelIsOneDrawCallAndSkipsMissingGlyphs) {
    NullRenderBackend backend;
    Director::shared().setRenderBackend(&backend);
    Scene* scene = Scene::create();
    LogCapture capture;
    LabelBMFont* label = LabelBMFont::create("1A1 B?", "font.fnt");
    ASSERT_NE(label, nullptr);
    // Only the question mark has no glyph in the font; it is counted in the log and the rest of
    // the text is kept.
    EXPECT_TRUE(capture.contains("1 character(s)"));
    // On the screen: glyphs beside the frame are not drawn at all.
    const Size win = Director::shared().getWinSize();
    label->setPosition(win.width / 2, win.height / 2);
    scene->addChild(label);
    Director::shared().runWithScene(scene);
    stepFrames(1);
    EXPECT_EQ(backend.drawCallsLastFrame(), 1);
    // 1, A, 1 and B draw two triangles each, 24 vertices; the space and the missing character draw
    // none.
    EXPECT_EQ(backend.verticesLastFrame(), 4u * 6);
    // Has to run while the local backend, to which the Director holds a pointer, still exists.
    Director::shared().reset();
}

TEST_F(LabelTest, BadFontsGiveNullAndALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"nofont.fnt", "font file nofont.fnt not found"},
        {"broken.fnt", "is not a bitmap font"},
        {"nopage.fnt", "page missing_page.png of nopage.fnt cannot be loaded"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged for one font cannot satisfy the check for
        // the next.
        LogCapture capture;
        EXPECT_EQ(LabelBMFont::create("A", c.file), nullptr) << c.file;
        EXPECT_TRUE(capture.contains(c.logged)) << c.file;
    }
}

TEST_F(LabelTest, SystemFontLabelRasterisesText) {
    // The machine needs this very file: with a font that is not found the label falls back to
    // another, and the path check below fails.
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    LabelTTF* label = LabelTTF::create("Hi", font, 20);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getResolvedFontPath(), font);
    ASSERT_NE(label->getTexture(), nullptr);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, 10);
    EXPECT_GE(size.height, 20);
    // Some pixel is ink.
    Texture2D* texture = label->getTexture();
    bool ink = false;
    // Both loops stop at the first hit. Alpha above 200 asks for a nearly solid pixel, so faint
    // smoothing at an edge is not enough.
    for (int y = 0; y < texture->getPixelsHigh() && !ink; ++y)
        for (int x = 0; x < texture->getPixelsWide() && !ink; ++x) ink = texture->pixelAt(x, y).a > 200;
    EXPECT_TRUE(ink);

    float oneLine = size.height;
    label->setString("Hi\nHi");
    // The tolerance of 2 leaves room for rounding line heights to whole pixels.
    EXPECT_NEAR(label->getContentSize().height, 2 * oneLine, 2);

    // A fixed box keeps its size whatever the text.
    label->setDimensions(Size(200, 50));
    EXPECT_EQ(label->getContentSize(), Size(200, 50));
}

TEST_F(LabelTest, SystemFontLabelFallsBackToTheDefaultFont) {
    LogCapture capture;
    LabelTTF* label = LabelTTF::create("x", "fonts/nothere.ttf", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(capture.contains("font fonts/nothere.ttf not found"));
    // The path reported is that of the font really used, so it is set even though the requested
    // one does not exist.
    EXPECT_FALSE(label->getResolvedFontPath().empty());
    EXPECT_GT(label->getContentSize().width, 0);
}

// Boxes and font sizes from designer files, and text of any length, never make a
// texture past the limit: each is held there with one log line, and sizes past
// the int range are handled as floats (no undefined conversion).
TEST_F(LabelTest, SystemFontLabelSizesAreHeldToTheTextureLimit) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The sizes lie on both sides of the int range: 1e9 still fits an int, 1.2e36 does not. A
    // dimension that is not a number counts as no box at all.
    struct Case {
        const char* what;
        std::string text;
        float fontSize;
        Size dimensions;
        bool held;
    } cases[] = {
        {"a width past the int range", "Hi", 20, Size(1.2e36f, 20), true},
        {"a tall box", "Hi", 20, Size(50, 1e9f), true},
        {"an infinite box", "Hi", 20, Size(inf, inf), true},
        {"a huge font size", "x", 1e30f, Size(), true},
        {"an infinite font size", "x", inf, Size(), true},
        {"text wider than the limit", std::string(3000, 'W'), 20, Size(), true},
        {"a box that is not a number is as big as the text", "Hi", 20, Size(nan, nan), false},
        {"a font size that is not a number", "Hi", nan, Size(), false},
        {"an ordinary label", "Hi", 20, Size(200, 50), false},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        LabelTTF* label = LabelTTF::create(c.text, font, c.fontSize, c.dimensions);
        ASSERT_NE(label, nullptr) << c.what;
        Texture2D* texture = label->getTexture();
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_LE(texture->getPixelsWide(), 4096) << c.what;
        EXPECT_LE(texture->getPixelsHigh(), 4096) << c.what;
        // One line for each label, even where both sides are too large as in the infinite box, and
        // none for a label that fits.
        EXPECT_EQ(capture.count("4096 pixel texture limit"), c.held ? 1u : 0u) << c.what;
    }
}

TEST_F(LabelTest, ASmallerDriverLimitHoldsLabelsSnapshotsAndImages) {
    NullRenderBackend backend;
    backend.setMaxTextureSize(512);
    Director::shared().setRenderBackend(&backend);
    // The limit follows the backend the Director holds: 512 with this one, and 4096 again once it
    // is taken away at the end.
    EXPECT_EQ(Texture2D::maxSize(), 512);

    LogCapture capture;
    LabelTTF* label = LabelTTF::create("Hi", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20, Size(2000, 600));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 512);
    EXPECT_EQ(label->getTexture()->getPixelsHigh(), 512);
    EXPECT_EQ(capture.count("512 pixel texture limit"), 1u);

    RenderTexture* snapshot = RenderTexture::create(1.2e36f, 100);
    // Each side is held on its own: the width drops to 512 while the height of 100 stays. The
    // capture is still the label's, so the count goes on to 2.
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->getPixelWidth(), 512);
    EXPECT_EQ(snapshot->getPixelHeight(), 100);
    EXPECT_EQ(capture.count("512 pixel texture limit"), 2u);

    // Ready pixels are refused, not cut down: 600 by 1 is too wide, so the result is null.
    EXPECT_EQ(Texture2D::createWithRgba(std::vector<std::uint8_t>(600 * 4), 600, 1, true), nullptr);
    EXPECT_TRUE(capture.contains("larger than the 512 pixel limit"));
    Director::shared().setRenderBackend(nullptr);
    EXPECT_EQ(Texture2D::maxSize(), 4096);
}

// A label keeps its glyphs' triangles from one frame to the next; whatever
// changes (place, text, opacity, colour, a parent's move), the next frame draws
// exactly what a label made in that state draws.
TEST_F(LabelTest, ABMFontLabelDrawsItsChangesOnTheNextFrame) {
    FrameRecordingBackend backend;
    Director::shared().setRenderBackend(&backend);
    const Size win = Director::shared().getWinSize();
    struct Case {
        const char* what;
        std::function<void(Node* parent, LabelBMFont* label)> change;
    } cases[] = {
        {"moved, partly beside the frame", [&](Node*, LabelBMFont* l) { l->setPosition(win.width - 4, win.height / 2); }},
        {"new text", [](Node*, LabelBMFont* l) { l->setString("11"); }},
        {"half opacity", [](Node*, LabelBMFont* l) { l->setOpacity(128); }},
        {"coloured", [](Node*, LabelBMFont* l) { l->setColor(Color3B{255, 0, 0}); }},
        {"parent moved", [](Node* p, LabelBMFont*) { p->setPosition(30, -20); }},
    };
    for (const Case& c : cases) {
        // Builds the scene afresh for each run and hands the change back as a function instead of
        // applying it, so drawnWithChange can choose when it happens.
        const ChangeBuilder build = [&](Scene* scene) -> std::function<void()> {
            Node* parent = Node::create();
            LabelBMFont* label = LabelBMFont::create("1A1", "font.fnt");
            label->setPosition(win.width / 2, win.height / 2);
            parent->addChild(label);
            scene->addChild(parent);
            // The label and parent are captured by value because the builder's locals are gone
            // when this runs; the case outlives both runs and can be held by reference.
            return [&c, parent, label] { c.change(parent, label); };
        };
        const std::vector<Vertex> changed = drawnWithChange(backend, true, build);
        const std::vector<Vertex> fresh = drawnWithChange(backend, false, build);
        // Two empty frames would compare equal, so the reference run has to have drawn something.
        EXPECT_FALSE(fresh.empty()) << c.what;
        EXPECT_TRUE(sameVertices(changed, fresh)) << c.what << ": " << changed.size() << " vertices, " << fresh.size()
                                                  << " from a fresh label";
    }
}
