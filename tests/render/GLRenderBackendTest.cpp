// The OpenGL backend in a real window: what a frame puts on screen, compared
// pixel by pixel at chosen points.
#include <string>

#include "engine/core/Log.h"

#include "GLWindowTest.h"
#include "TestNodes.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

using engine::Color4B;
using engine::Vertex;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Color4B kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255};
const Color4B kBackground{30, 60, 200, 255};

struct FrameCase {
    int width, height;
    float designWidth, designHeight;
};

std::string caseName(const ::testing::TestParamInfo<FrameCase>& info) {
    const FrameCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "Design" +
           std::to_string(static_cast<int>(c.designWidth));
}

// The blend of a premultiplied source over an opaque destination.
Color4B over(const Color4B& colour, int alpha, const Color4B& below) {
    auto mix = [&](int s, int d) { return static_cast<std::uint8_t>(s * alpha / 255 + d * (255 - alpha) / 255); };
    return {mix(colour.r, below.r), mix(colour.g, below.g), mix(colour.b, below.b), 255};
}

} // namespace

class FixtureSceneTest : public GLWindowTest, public ::testing::WithParamInterface<FrameCase> {};

// The fixture scene: a colour layer, a textured quad, a repeating textured strip,
// a sprite from an atlas, a progress bar at 50 % from the same atlas, a
// half-opaque layer, a bitmap-font label and a system-font label, on the
// stretched design sizes of a 3:2 and a 16:9 screen, and letterboxed: the
// 3:2 design area in the middle of a 16:9 screen.
TEST_P(FixtureSceneTest, DrawsEachPartWhereItBelongs) {
    const FrameCase& c = GetParam();
    openWindow(c.width, c.height, c.designWidth, c.designHeight);
    ASSERT_FALSE(HasFatalFailure());

    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kBackground, c.designWidth, c.designHeight));

    // 2x2 texels, rows bottom to top.
    engine::TextureId quadTexture = makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(quadTexture, 0u);
    auto* quad = TexturedQuadNode::create(quadTexture, engine::Size(100, 100));
    quad->setPosition(20, 20);
    scene->addChild(quad);

    // Black and yellow texels repeated six times along a strip of four segments,
    // 40 points of strip per repeat: stripes 20 points wide from x = 200.
    engine::TextureId stripTexture = makeTexture(2, 1, {kBlack, kYellow}, false, true);
    ASSERT_NE(stripTexture, 0u);
    std::vector<Vertex> strip;
    for (int i = 0; i <= 4; ++i) {
        float x = 200 + 60.0f * i, u = 1.5f * i;
        strip.push_back(Vertex{x, 20, u, 0, kWhite});
        strip.push_back(Vertex{x, 60, u, 1, kWhite});
    }
    scene->addChild(TexturedStripNode::create(stripTexture, strip));

    // A sprite from the atlas, four times its 16 points: cyan above magenta.
    ASSERT_TRUE(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("sprites.json"));
    auto* sprite = engine::Sprite::createWithSpriteFrameName("duo.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(4);
    sprite->setPosition(300, 200);
    scene->addChild(sprite);

    // The orange frame as a bar filling from the left, 96 x 32 points from (200, 90).
    auto* bar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("solid.png"));
    ASSERT_NE(bar, nullptr);
    bar->setMidpoint(engine::Vec2(0, 0));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPercentage(50);
    bar->setAnchorPoint(engine::Vec2(0, 0));
    bar->setScaleX(6);
    bar->setScaleY(2);
    bar->setPosition(200, 90);
    scene->addChild(bar);

    auto* veil = engine::LayerColor::create(Color4B{255, 255, 255, 128}, 40, 100);
    veil->setPosition(150, 200);
    scene->addChild(veil);

    // Solid 8-point glyphs 12 points apart, three times over: 24-point squares
    // at x = 20 and x = 56, a 12-point gap between them.
    auto* label = engine::LabelBMFont::create("AA", "block.fnt");
    ASSERT_NE(label, nullptr);
    label->setColor(engine::Color3B{255, 0, 0});
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setScale(3);
    label->setPosition(20, 150);
    scene->addChild(label);

    // Full-block characters of the system font, in green, centred on (420, 270).
    auto* text = engine::LabelTTF::create("\xE2\x96\x88\xE2\x96\x88", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 40);
    ASSERT_NE(text, nullptr);
    text->setColor(engine::Color3B{0, 255, 0});
    text->setPosition(420, 270);
    scene->addChild(text);

    engine::Director::shared().runWithScene(scene);
    drawAndRead();
    ASSERT_EQ(frameWidth, c.width);
    ASSERT_EQ(frameHeight, c.height);

    EXPECT_TRUE(colourNear(screenAt(45, 45), kRed));
    EXPECT_TRUE(colourNear(screenAt(95, 45), kGreen));
    EXPECT_TRUE(colourNear(screenAt(45, 95), kBlue));
    EXPECT_TRUE(colourNear(screenAt(95, 95), kWhite));
    for (int stripe = 0; stripe < 12; ++stripe)
        EXPECT_TRUE(colourNear(screenAt(210.0f + 20 * stripe, 40), stripe % 2 ? kYellow : kBlack)) << "stripe " << stripe;
    EXPECT_TRUE(colourNear(screenAt(300, 225), Color4B{0, 255, 255, 255}));
    EXPECT_TRUE(colourNear(screenAt(300, 175), Color4B{255, 0, 255, 255}));
    EXPECT_TRUE(colourNear(screenAt(340, 200), kBackground));  // just beside the sprite
    const Color4B orange{255, 128, 0, 255};
    EXPECT_TRUE(colourNear(screenAt(204, 106), orange));
    EXPECT_TRUE(colourNear(screenAt(244, 106), orange));
    EXPECT_TRUE(colourNear(screenAt(252, 106), kBackground));  // the empty half
    EXPECT_TRUE(colourNear(screenAt(292, 106), kBackground));
    EXPECT_TRUE(colourNear(screenAt(170, 250), over(kWhite, 128, kBackground)));
    EXPECT_TRUE(colourNear(screenAt(32, 162), kRed));  // first glyph
    EXPECT_TRUE(colourNear(screenAt(50, 162), kBackground));
    EXPECT_TRUE(colourNear(screenAt(68, 162), kRed));  // second glyph
    EXPECT_TRUE(colourNear(screenAt(90, 162), kBackground));
    EXPECT_TRUE(colourNear(screenAt(420, 270), kGreen));
    EXPECT_TRUE(colourNear(screenAt(420, 310), kBackground));
    EXPECT_TRUE(colourNear(screenAt(300, 280), kBackground));
    // The far corner of the design area is drawn too, and nothing beyond it.
    EXPECT_TRUE(colourNear(screenAt(c.designWidth - 2, c.designHeight - 2), kBackground));
    const int barWidth = static_cast<int>(engine::Director::shared().getViewport().origin.x);
    EXPECT_EQ(barWidth, (c.width - static_cast<int>(c.designWidth * c.height / c.designHeight)) / 2);
    if (barWidth > 0) {
        EXPECT_TRUE(colourNear(pixel(frame, frameWidth, barWidth / 2, c.height / 2), kBlack));
        EXPECT_TRUE(colourNear(pixel(frame, frameWidth, c.width - 1 - barWidth / 2, c.height / 2), kBlack));
        EXPECT_TRUE(colourNear(pixel(frame, frameWidth, barWidth + 2, c.height / 2), kBackground));
    }
    // One batch per run of one texture: layer, quad, strip, sprite and bar
    // (one atlas), veil, bitmap label, system-font label.
    EXPECT_EQ(gl->drawCallsLastFrame(), 7);
}

INSTANTIATE_TEST_SUITE_P(Screens, FixtureSceneTest,
                         ::testing::Values(FrameCase{960, 640, 480, 320}, FrameCase{1136, 640, 568, 320},
                                           FrameCase{1136, 640, 480, 320}),
                         caseName);

class GLRenderTest : public GLWindowTest {};

// A design area narrower than the frame is centred, with black bars either side.
TEST_F(GLRenderTest, LetterboxesTheDesignArea) {
    openWindow(1136, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto& director = engine::Director::shared();
    director.setClearColor(Color4B{10, 200, 10, 255});
    director.runWithScene(engine::Scene::create());
    drawAndRead();
    // (1136 - 960) / 2 = 88 pixels of bar each side.
    EXPECT_TRUE(colourNear(pixel(frame, frameWidth, 80, 320), kBlack));
    EXPECT_TRUE(colourNear(pixel(frame, frameWidth, 1136 - 80, 320), kBlack));
    EXPECT_TRUE(colourNear(pixel(frame, frameWidth, 96, 320), Color4B{10, 200, 10, 255}));
    EXPECT_TRUE(colourNear(pixel(frame, frameWidth, 1136 - 96, 320), Color4B{10, 200, 10, 255}));
}

struct SamplingCase {
    const char* name;
    bool linear, repeat;
    float uMax;
    // Colours at 1/8, 1/2 and 7/8 across a 200-point quad.
    Color4B left, middle, right;
};

class TextureSamplingTest : public GLWindowTest, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(TextureSamplingTest, FiltersAndWrapsAsAsked) {
    const SamplingCase& c = GetParam();
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    engine::TextureId texture = makeTexture(2, 1, {kBlack, kWhite}, c.linear, c.repeat);
    auto* scene = engine::Scene::create();
    auto* quad = TexturedQuadNode::create(texture, engine::Size(200, 50), c.uMax, 1);
    quad->setPosition(100, 100);
    scene->addChild(quad);
    engine::Director::shared().runWithScene(scene);
    drawAndRead();
    EXPECT_TRUE(colourNear(screenAt(125, 125), c.left, 12));
    EXPECT_TRUE(colourNear(screenAt(200, 125), c.middle, 12));
    EXPECT_TRUE(colourNear(screenAt(275, 125), c.right, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Options, TextureSamplingTest,
    ::testing::Values(
        SamplingCase{"NearestClamp", false, false, 1, kBlack, kWhite, kWhite},
        SamplingCase{"LinearClamp", true, false, 1, kBlack, Color4B{128, 128, 128, 255}, kWhite},
        // Beyond u = 1 a clamped texture keeps its last texel; a repeated one starts over.
        SamplingCase{"NearestClampBeyondEdge", false, false, 2, kBlack, kWhite, kWhite},
        SamplingCase{"NearestRepeatBeyondEdge", false, true, 2, kBlack, kBlack, kWhite}),
    [](const ::testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

// Premultiplied colours blend with (ONE, ONE_MINUS_SRC_ALPHA); straight ones with
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA); each batch keeps its own.
TEST_F(GLRenderTest, BlendsEachBatchWithItsOwnFunction) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto& director = engine::Director::shared();
    auto& renderer = director.getRenderer();
    engine::FrameSetup setup{director.getFrameSize(), director.getViewport(), director.getWinSize(), kBlue};
    renderer.beginFrame(setup);
    auto quadAt = [&](float x, Color4B colour, const engine::BlendFunc& blend) {
        Vertex q[4] = {{x, 100, 0, 0, colour}, {x + 50, 100, 0, 0, colour}, {x, 150, 0, 0, colour},
                       {x + 50, 150, 0, 0, colour}};
        renderer.addQuad(0, blend, q);
    };
    quadAt(100, Color4B{128, 0, 0, 128}, engine::BlendFunc::alphaPremultiplied());
    quadAt(200, Color4B{255, 0, 0, 128}, engine::BlendFunc::alphaNonPremultiplied());
    quadAt(300, Color4B{255, 0, 0, 255}, engine::BlendFunc::additive());
    renderer.endFrame();
    ASSERT_TRUE(gl->readPixels(0, frame, frameWidth, frameHeight));
    EXPECT_TRUE(colourNear(screenAt(125, 125), Color4B{128, 0, 127, 255}, 3));
    EXPECT_TRUE(colourNear(screenAt(225, 125), Color4B{128, 0, 127, 255}, 3));
    EXPECT_TRUE(colourNear(screenAt(325, 125), Color4B{255, 0, 255, 255}, 3));
    EXPECT_EQ(gl->drawCallsLastFrame(), 3);
}

// A strip handed over in its own space with a move draws the very pixels of the
// same strip moved beforehand, and the batch after it is not moved.
TEST_F(GLRenderTest, AMovedStripDrawsWhatTheStripMovedBeforehandDraws) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto& director = engine::Director::shared();
    auto& renderer = director.getRenderer();
    // Filtered black and yellow stripes, so a position off by a fraction of a
    // pixel shows in the blend at every stripe's edge.
    engine::TextureId stripes = makeTexture(2, 1, {kBlack, kYellow}, true, true);
    ASSERT_NE(stripes, 0u);
    const engine::Vec2 move{-1234.37f, 17.81f};
    std::vector<Vertex> local, world;
    for (int i = 0; i <= 8; ++i) {
        const float x = 1234.37f + 10.3f + 47.9f * static_cast<float>(i), y = 3.1f * static_cast<float>(i % 3);
        local.push_back(Vertex{x, y, 0.77f * static_cast<float>(i), 0, kWhite});
        local.push_back(Vertex{x, y + 91.3f, 0.77f * static_cast<float>(i), 1, kWhite});
    }
    for (Vertex v : local) {
        v.x = v.x + move.x;
        v.y = v.y + move.y;
        world.push_back(v);
    }
    auto drawFrame = [&](bool moved) {
        engine::FrameSetup setup{director.getFrameSize(), director.getViewport(), director.getWinSize(), kBlue};
        renderer.beginFrame(setup);
        if (moved) renderer.addMovedStrip(stripes, engine::BlendFunc::alphaPremultiplied(), local.data(), local.size(), move);
        else renderer.addStrip(stripes, engine::BlendFunc::alphaPremultiplied(), world);
        const Vertex q[4] = {{100.4f, 200.2f, 0, 0, kRed}, {150.4f, 200.2f, 0, 0, kRed}, {100.4f, 250.2f, 0, 0, kRed},
                             {150.4f, 250.2f, 0, 0, kRed}};
        renderer.addQuad(0, engine::BlendFunc::alphaPremultiplied(), q);
        renderer.endFrame();
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(gl->readPixels(0, pixels, frameWidth, frameHeight));
        return pixels;
    };
    const std::vector<std::uint8_t> before = drawFrame(false);
    frame = drawFrame(true);
    ASSERT_EQ(frame.size(), before.size());
    EXPECT_TRUE(frame == before) << "the moved strip's frame differs from the strip moved beforehand";
    EXPECT_FALSE(colourNear(screenAt(60, 60), kBlue));  // the strip is there
    EXPECT_TRUE(colourNear(screenAt(125, 225), kRed));   // the quad after it is where it was put
    EXPECT_TRUE(colourNear(screenAt(300, 200), kBlue));
    EXPECT_EQ(gl->drawCallsLastFrame(), 2);
}

// Art with partial alpha is premultiplied when loaded, so it blends like the
// premultiplied colours above; particles and an edit box draw through the
// same backend.
TEST_F(GLRenderTest, TranslucentArtParticlesAndEditBoxesDraw) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kBlue, 480, 320));

    auto* translucent = engine::Sprite::create("half-red.png");
    ASSERT_NE(translucent, nullptr);
    EXPECT_TRUE(translucent->getTexture()->hasPremultipliedAlpha());
    translucent->setScale(5);
    translucent->setPosition(60, 60);
    scene->addChild(translucent);

    // Particles that stand still where they are born: one 40-point square.
    auto* particles = engine::ParticleSystem::create(10);
    particles->emissionRate = 1000;
    particles->life = 10;
    particles->startSize = 40;
    particles->startColor = engine::Color4F{1, 1, 0, 1};
    particles->endColor = particles->startColor;
    particles->setTexture(engine::TextureCache::shared().addImage("block.png"));
    particles->setPosition(400, 60);
    scene->addChild(particles);

    auto* box = engine::EditBox::create(engine::Size(200, 40), engine::Scale9Sprite::create("block.png"));
    ASSERT_NE(box, nullptr);
    box->setFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    box->setFontColor(engine::Color3B{0, 0, 0});
    box->setText("\xE2\x96\x88\xE2\x96\x88");
    box->setPosition(240, 220);
    scene->addChild(box);

    auto& director = engine::Director::shared();
    director.runWithScene(scene);
    director.drawFrame(1.0f / 60);  // the particles are born
    drawAndRead();

    EXPECT_TRUE(colourNear(screenAt(60, 60), Color4B{128, 0, 127, 255}, 3));
    EXPECT_TRUE(colourNear(screenAt(400, 60), kYellow));
    EXPECT_TRUE(colourNear(screenAt(385, 45), kYellow));
    EXPECT_TRUE(colourNear(screenAt(400, 90), kBlue));
    // The box (x 140..340, y 200..240) is white with black ink at its left.
    EXPECT_TRUE(colourNear(screenAt(330, 205), kWhite));
    EXPECT_TRUE(colourNear(screenAt(100, 220), kBlue));
    int ink = 0;
    for (float x = 140; x < 200; x += 1) ink += colourNear(screenAt(x, 220), kBlack) ? 1 : 0;
    EXPECT_GT(ink, 10);
}

// Sprites of one atlas in a batch node go to the driver as one call.
TEST_F(GLRenderTest, TwoHundredSpritesFromOneAtlasAreOneDrawCall) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(engine::SpriteFrameCache::shared().addSpriteFramesWithFile("sprites.json"));
    auto* batch = engine::SpriteBatchNode::create("sprites.png");
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 200; ++i) {
        auto* sprite = engine::Sprite::createWithSpriteFrameName(i % 2 ? "solid.png" : "duo.png");
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(static_cast<float>(i % 20) * 24, static_cast<float>(i / 20) * 30);
        ASSERT_TRUE(batch->addSprite(sprite));
    }
    auto* scene = engine::Scene::create();
    scene->addChild(batch);
    engine::Director::shared().runWithScene(scene);
    drawAndRead();
    EXPECT_EQ(gl->drawCallsLastFrame(), 1);
    EXPECT_EQ(engine::Director::shared().getRenderer().drawCallsLastFrame(), 1);
    EXPECT_TRUE(colourNear(screenAt(8, 12), Color4B{0, 255, 255, 255}));       // sprite 0, duo, upper half
    EXPECT_TRUE(colourNear(screenAt(24 + 8, 8), Color4B{255, 128, 0, 255}));  // sprite 1, solid
    EXPECT_TRUE(colourNear(screenAt(20, 8), kBlack));                          // the gap between them
}

// Quads from one texture drawn one after another go to the driver as one call.
TEST_F(GLRenderTest, TwoHundredQuadsFromOneTextureAreOneDrawCall) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    engine::TextureId atlas = makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite});
    auto* scene = engine::Scene::create();
    for (int i = 0; i < 200; ++i) {
        auto* quad = TexturedQuadNode::create(atlas, engine::Size(20, 20));
        quad->setPosition(static_cast<float>(i % 20) * 24, static_cast<float>(i / 20) * 30);
        scene->addChild(quad);
    }
    engine::Director::shared().runWithScene(scene);
    drawAndRead();
    EXPECT_EQ(gl->drawCallsLastFrame(), 1);
    EXPECT_EQ(engine::Director::shared().getRenderer().drawCallsLastFrame(), 1);
    EXPECT_TRUE(colourNear(screenAt(5, 5), kRed));
    EXPECT_TRUE(colourNear(screenAt(19 * 24 + 15, 9 * 30 + 15), kWhite));
    EXPECT_TRUE(colourNear(screenAt(22, 5), kBlack));  // the gap between two quads
}

// A snapshot of the scene at 300 x 200 points: the whole design area scaled
// into the texture, at the content scale factor's pixels.
TEST_F(GLRenderTest, RenderTextureHoldsTheScene) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto& director = engine::Director::shared();
    director.setContentScaleFactor(2);
    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kBackground, 480, 320));
    auto* left = engine::LayerColor::create(kRed, 240, 160);
    scene->addChild(left);
    auto* right = engine::LayerColor::create(kGreen, 240, 160);
    right->setPosition(240, 160);
    scene->addChild(right);
    director.runWithScene(scene);

    auto* snapshot = engine::RenderTexture::create(300, 200);
    ASSERT_NE(snapshot, nullptr);
    snapshot->retain();  // kept across frames, which drain the autorelease pool
    EXPECT_EQ(snapshot->getPixelWidth(), 600);
    EXPECT_EQ(snapshot->getPixelHeight(), 400);
    ASSERT_TRUE(snapshot->render(scene));
    EXPECT_NE(snapshot->getTextureId(), 0u);
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(snapshot->readPixels(pixels));
    ASSERT_EQ(pixels.size(), 600u * 400 * 4);
    // Design (x, y) lands on texture pixel (x * 600 / 480, y * 400 / 320).
    struct Probe {
        float x, y;
        Color4B colour;
    } probes[] = {{100, 80, kRed}, {360, 240, kGreen}, {360, 80, kBackground}, {100, 240, kBackground},
                  {478, 318, kGreen}, {2, 2, kRed}, {478, 2, kBackground}};
    for (const Probe& p : probes) {
        int tx = static_cast<int>(p.x * 600 / 480), ty = static_cast<int>(p.y * 400 / 320);
        EXPECT_TRUE(colourNear(pixel(pixels, 600, tx, ty), p.colour)) << "at " << p.x << "," << p.y;
        EXPECT_EQ(pixel(pixels, 600, tx, ty).a, 255);
    }

    // The screen draws as before after the snapshot, and the snapshot draws on it
    // like any texture.
    auto* shown = TexturedQuadNode::create(snapshot->getTextureId(), engine::Size(150, 100));
    shown->setPosition(300, 20);
    scene->addChild(shown);
    drawAndRead();
    EXPECT_TRUE(colourNear(screenAt(100, 80), kRed));
    EXPECT_TRUE(colourNear(screenAt(300 + 30, 20 + 30), kRed));    // its red quarter
    EXPECT_TRUE(colourNear(screenAt(300 + 120, 20 + 80), kGreen));  // its green quarter

    // Copied into an ordinary texture, it draws through a sprite the same way.
    engine::Texture2D* copy = snapshot->makeTexture2D();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), engine::Size(300, 200));
    EXPECT_TRUE(colourNear(copy->pixelAt(10, 390), kRed));   // y from the top
    EXPECT_TRUE(colourNear(copy->pixelAt(590, 10), kGreen));
    auto* sprite = engine::Sprite::createWithTexture(copy);
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(0.5f);
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setPosition(0, 200);
    scene->addChild(sprite);
    drawAndRead();
    EXPECT_TRUE(colourNear(screenAt(20, 220), kRed));
    EXPECT_TRUE(colourNear(screenAt(130, 290), kGreen));
    snapshot->release();
}

// A snapshot taken while a frame is being collected leaves that frame intact.
TEST_F(GLRenderTest, RenderTextureInsideAFrameRestoresTheScreen) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    auto& director = engine::Director::shared();
    auto& renderer = director.getRenderer();
    auto* inner = engine::Scene::create();
    inner->addChild(engine::LayerColor::create(kGreen, 480, 320));
    engine::FrameSetup setup{director.getFrameSize(), director.getViewport(), director.getWinSize(), kBlue};
    renderer.beginFrame(setup);
    Vertex q[4] = {{0, 0, 0, 0, kRed}, {100, 0, 0, 0, kRed}, {0, 100, 0, 0, kRed}, {100, 100, 0, 0, kRed}};
    renderer.addQuad(0, engine::BlendFunc::alphaPremultiplied(), q);
    renderer.flush();
    auto* snapshot = engine::RenderTexture::create(120, 80);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_TRUE(snapshot->render(inner));
    Vertex r[4] = {{200, 0, 0, 0, kRed}, {300, 0, 0, 0, kRed}, {200, 100, 0, 0, kRed}, {300, 100, 0, 0, kRed}};
    renderer.addQuad(0, engine::BlendFunc::alphaPremultiplied(), r);
    renderer.endFrame();
    ASSERT_TRUE(gl->readPixels(0, frame, frameWidth, frameHeight));
    EXPECT_TRUE(colourNear(screenAt(50, 50), kRed));
    EXPECT_TRUE(colourNear(screenAt(250, 50), kRed));
    EXPECT_TRUE(colourNear(screenAt(400, 200), kBlue));
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(snapshot->readPixels(pixels));
    EXPECT_TRUE(colourNear(pixel(pixels, 120, 60, 40), kGreen));
}

TEST_F(GLRenderTest, DeletedAndUnknownTexturesAreSafe) {
    openWindow(960, 640, 480, 320);
    ASSERT_FALSE(HasFatalFailure());
    engine::TextureId texture = makeTexture(1, 1, {kRed});
    EXPECT_EQ(gl->liveTextures(), 1u);
    gl->deleteTexture(texture);
    gl->deleteTexture(texture);
    EXPECT_EQ(gl->liveTextures(), 0u);
    EXPECT_EQ(gl->createTexture(0, 4, nullptr, {}), 0u);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(gl->readPixels(texture, pixels, w, h));

    engine::LogCapture logs;
    auto* scene = engine::Scene::create();
    scene->addChild(TexturedQuadNode::create(texture, engine::Size(50, 50)));
    engine::Director::shared().runWithScene(scene);
    drawAndRead();
    EXPECT_TRUE(colourNear(screenAt(25, 25), kBlack));
    EXPECT_TRUE(logs.contains("unknown texture"));
}
