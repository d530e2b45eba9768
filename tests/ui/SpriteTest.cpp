/*
 * Follows sprites from atlas frames to the vertices and draw calls they cause. Atlas data gives
 * frames with a rect, rotation and trim offset; a sprite turns its frame into a quad of four
 * corners, and the renderer joins neighbouring quads of one texture into one call. The first tests
 * read the quad directly, the middle ones count calls and vertices on a backend that draws
 * nothing, and the last ones compare recorded vertices of a changed sprite or bar with those of a
 * fresh one. The atlas texture is cached and shared, so a change to it reaches each sprite that
 * uses it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FrameRecordingBackend.h"
#include "UiTest.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture2D.h"

using namespace engine;

class SpriteTest : public UiTest {
protected:
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
    void loadAtlas() { ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("atlas.json")); }
    static void expectUV(const Vertex& v, float u, float vv) {
        EXPECT_FLOAT_EQ(v.u, u);
        EXPECT_FLOAT_EQ(v.v, vv);
    }
};

TEST_F(SpriteTest, AtlasFramesKeepRectRotationOffsetAndOriginalSize) {
    // Has to exist before the atlas is loaded, since the skipped frame is logged during loading.
    LogCapture capture;
    loadAtlas();
    auto& cache = SpriteFrameCache::shared();
    SpriteFrame* plain = cache.getSpriteFrameByName("plain.png");
    SpriteFrame* rotated = cache.getSpriteFrameByName("rotated.png");
    SpriteFrame* trimmed = cache.getSpriteFrameByName("trimmed.png");
    ASSERT_TRUE(plain && rotated && trimmed);
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 16, 16));
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(plain->getOffset(), Vec2(0, 0));
    EXPECT_TRUE(rotated->isRotated());
    // The rect holds the upright size, 8 by 16, although the turned piece covers 16 by 8 pixels in
    // the image.
    EXPECT_EQ(rotated->getRect(), Rect(16, 0, 8, 16));
    EXPECT_EQ(rotated->getOriginalSize(), Size(8, 16));
    // 12x10 piece cut from a 20x16 original at (2,4) from its top-left: centre
    // shifted 4 left of the original's centre and 5-4=1 up.
    EXPECT_EQ(trimmed->getOriginalSize(), Size(20, 16));
    // Across, the piece's centre is at 2 + 6 = 8, 2 left of the original's centre at 10. From the
    // top it is at 4 + 5 = 9, 1 below the centre at 8. With y pointing up that makes (-2, -1).
    EXPECT_EQ(trimmed->getOffset(), Vec2(-2, -1));
    // The frame outside its image is skipped, with a line saying so.
    EXPECT_FALSE(cache.hasSpriteFrame("outside.png"));
    EXPECT_TRUE(capture.contains("outside.png lies outside its image"));
    // The frame points to the cached texture itself, not to a copy, which is what lets sprites of
    // one atlas batch.
    EXPECT_EQ(plain->getTexture(), TextureCache::shared().addImage("atlas.png"));
}

TEST_F(SpriteTest, SpriteQuadCoversTheFramesTexels) {
    loadAtlas();
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    Vertex q[4];
    sprite->buildQuad(q);
    // Corners come in the order bottom-left, bottom-right, top-left, top-right. The extra
    // parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ((Vec2{q[0].x, q[0].y}), Vec2(0, 0));
    EXPECT_EQ((Vec2{q[3].x, q[3].y}), Vec2(16, 16));
    // Top-left 16x16 of a 64x32 image; v = 0 is the image's bottom row.
    expectUV(q[0], 0, 0.5f);
    // 16 of 64 pixels across is 0.25. The top 16 of 32 rows take the upper half of v, from 0.5 to
    // 1.
    expectUV(q[1], 0.25f, 0.5f);
    expectUV(q[2], 0, 1);
    expectUV(q[3], 0.25f, 1);
}

TEST_F(SpriteTest, RotatedFrameSamplesTheTurnedPiece) {
    loadAtlas();
    Sprite* sprite = Sprite::createWithSpriteFrameName("rotated.png");
    ASSERT_NE(sprite, nullptr);
    // The size is that of the upright picture, so code that places the sprite need not know how
    // the atlas packed it.
    EXPECT_EQ(sprite->getContentSize(), Size(8, 16));
    Vertex q[4];
    sprite->buildQuad(q);
    // Upright 8 wide, 16 high on screen.
    EXPECT_EQ((Vec2{q[3].x, q[3].y}), Vec2(8, 16));
    // In the image the piece covers x 16..32, y 0..8 (v 1..0.75).
    expectUV(q[0], 0.25f, 1);      // bottom-left  -> image top-left
    // The piece lies a quarter turn clockwise in the image, so the sprite's bottom edge runs down
    // the piece's left side at u = 16/64, and its top edge down the right side at u = 32/64.
    expectUV(q[1], 0.25f, 0.75f);  // bottom-right -> image bottom-left
    expectUV(q[2], 0.5f, 1);       // top-left     -> image top-right
    expectUV(q[3], 0.5f, 0.75f);   // top-right    -> image bottom-right
}

TEST_F(SpriteTest, TrimmedFrameSitsWhereItWasInTheOriginal) {
    loadAtlas();
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    // The content size stays that of the untrimmed original; only the quad shrinks to the 12 by 10
    // piece.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 16));
    Vertex q[4];
    sprite->buildQuad(q);
    // 2 from the left, 4 from the top of a 16-high box: y from 2 to 12.
    EXPECT_EQ((Vec2{q[0].x, q[0].y}), Vec2(2, 2));
    // 2 + 12 = 14 across and 2 + 10 = 12 up, which leaves the 4 trimmed rows free at the top.
    EXPECT_EQ((Vec2{q[3].x, q[3].y}), Vec2(14, 12));
    sprite->setFlipX(true);
    sprite->buildQuad(q);
    // A flip mirrors the trimmed margins too: the gap on the right was 20 - 14 = 6 and is now on
    // the left.
    EXPECT_EQ((Vec2{q[0].x, q[0].y}), Vec2(6, 2));
    expectUV(q[0], 44.0f / 64, 1 - 10.0f / 32);  // flipped: left corner shows the right edge
}

TEST_F(SpriteTest, FlipsSwapTextureCoordinatesAndColourIsPremultiplied) {
    Sprite* sprite = Sprite::create("white.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setColor({200, 100, 50});
    sprite->setOpacity(128);
    sprite->setFlipY(true);
    Vertex q[4];
    sprite->buildQuad(q);
    // The image fills the texture, so v runs from 0 to 1; the vertical flip gives the bottom
    // corner the 1 and the top corner the 0.
    expectUV(q[0], 0, 1);
    expectUV(q[2], 0, 0);
    // The colour is scaled by opacity: 200 x 128 / 255 is about 100.4 and becomes 100, and in the
    // same way 100 gives 50 and 50 gives 25.
    EXPECT_EQ(q[0].color, (Color4B{100, 50, 25, 128}));
}

TEST_F(SpriteTest, TwoHundredBatchedSpritesAreOneDrawCall) {
    loadAtlas();
    NullRenderBackend backend;
    Director& director = Director::shared();
    director.setRenderBackend(&backend);
    Scene* scene = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::create("atlas.png");
    ASSERT_NE(batch, nullptr);
    const char* names[] = {"plain.png", "rotated.png", "trimmed.png"};
    for (int i = 0; i < 200; ++i) {
        // Plain, turned and trimmed frames are mixed on purpose: they differ in their corners but
        // share the texture, so they still fit in one call.
        Sprite* sprite = Sprite::createWithSpriteFrameName(names[i % 3]);
        sprite->setPosition(static_cast<float>(i), static_cast<float>(i % 7));
        EXPECT_TRUE(batch->addSprite(sprite));
    }
    scene->addChild(batch);
    director.runWithScene(scene);
    stepFrames(1);
    EXPECT_EQ(backend.drawCallsLastFrame(), 1);
    // Each sprite is two triangles of three vertices, so 200 sprites make 1200.
    EXPECT_EQ(backend.verticesLastFrame(), 200u * 6);
    EXPECT_EQ(backend.liveTextures(), 1u);
    // The backend is a local the Director points to, so the reset has to come before the end of
    // the test.
    director.reset();
}

TEST_F(SpriteTest, SpritesBesideTheFrameAreNotDrawnAndLetTheirNeighboursBatch) {
    loadAtlas();
    NullRenderBackend backend;
    Director& director = Director::shared();
    director.setRenderBackend(&backend);
    Scene* scene = Scene::create();
    const Size win = director.getWinSize();
    // atlas, other texture, atlas: three calls while the middle one shows, one
    // call once it has moved beside the frame (left, right, below or above).
    Sprite* first = Sprite::createWithSpriteFrameName("plain.png");
    Sprite* between = Sprite::create("white.png");
    Sprite* last = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(first && between && last);
    first->setPosition(40, 40);
    between->setPosition(60, 40);
    last->setPosition(80, 40);
    // Children of equal order draw in the order they are added, so the white sprite falls between
    // the two atlas sprites and splits their batch.
    for (Sprite* sprite : {first, between, last}) scene->addChild(sprite);
    director.runWithScene(scene);
    stepFrames(1);
    EXPECT_EQ(backend.drawCallsLastFrame(), 3);
    // The white sprite is 4 by 4, so 100 units past an edge puts it wholly outside, once for each
    // side of the frame.
    const Vec2 beside[] = {{-100, 40}, {win.width + 100, 40}, {60, -100}, {60, win.height + 100}};
    for (const Vec2& at : beside) {
        between->setPosition(at);
        stepFrames(1);
        EXPECT_EQ(backend.drawCallsLastFrame(), 1) << at.x << "," << at.y;
        // Only the two atlas sprites are left, 12 vertices; the skipped one neither draws nor
        // breaks the batch.
        EXPECT_EQ(backend.verticesLastFrame(), 2u * 6) << at.x << "," << at.y;
    }
    // Partly inside still draws.
    between->setPosition(0, 40);
    // Centred on x = 0 the sprite covers -2 to 2, so half of it shows and the batch is split
    // again.
    stepFrames(1);
    EXPECT_EQ(backend.drawCallsLastFrame(), 3);
    director.reset();
}

TEST_F(SpriteTest, BatchRefusesAnotherTexture) {
    SpriteBatchNode* batch = SpriteBatchNode::create("atlas.png");
    LogCapture capture;
    EXPECT_FALSE(batch->addSprite(Sprite::create("white.png")));
    EXPECT_TRUE(capture.contains("another texture"));
    // A refused sprite is not left behind as a child, where it would be drawn with the wrong
    // texture.
    EXPECT_EQ(batch->getChildrenCount(), 0u);
}

TEST_F(SpriteTest, BadAtlasesAndUnknownFramesAreLogged) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // One case for each stage of loading: finding the file, reading its JSON and loading the image
    // it names.
    const Case cases[] = {
        {"nope.json", "atlas nope.json not found"},
        {"broken_atlas.json", "is not valid JSON"},
        {"no_image_atlas.json", "missing_image.png cannot be loaded"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(c.file)) << c.file;
        EXPECT_TRUE(capture.contains(c.logged)) << c.file;
    }
    // The loop's captures are gone by now, so this one sees only the lookups by name.
    LogCapture capture;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("ghost.png"), nullptr);
    EXPECT_TRUE(capture.contains("no sprite frame named ghost.png"));
    EXPECT_EQ(Sprite::create("ghost.png"), nullptr);
}

// A sprite keeps its quad from one frame to the next; whatever changes (its
// frame or texture, the texture's scale, flips, colour, opacity, its own or a
// parent's), the next frame draws exactly what a sprite made in that state draws.
TEST_F(SpriteTest, ASpriteDrawsItsChangesOnTheNextFrame) {
    loadAtlas();
    FrameRecordingBackend backend;
    Director::shared().setRenderBackend(&backend);
    const Size win = Director::shared().getWinSize();
    // Held outside the cases because two of them act on a texture itself: one switches the sprite
    // to white, the other rescales the atlas under it.
    Texture2D* atlas = TextureCache::shared().addImage("atlas.png");
    Texture2D* white = TextureCache::shared().addImage("white.png");
    ASSERT_TRUE(atlas && white);
    struct Case {
        const char* what;
        std::function<void(Node* parent, Sprite* sprite)> change;
    } cases[] = {
        {"another frame", [](Node*, Sprite* s) { s->setSpriteFrame("rotated.png"); }},
        {"a trimmed frame", [](Node*, Sprite* s) { s->setSpriteFrame("trimmed.png"); }},
        {"another texture", [&](Node*, Sprite* s) { s->setTexture(white); }},
        {"a part of the texture", [](Node*, Sprite* s) { s->setTextureRect(Rect(4, 2, 8, 6)); }},
        {"its texture's scale", [&](Node*, Sprite*) { atlas->setScaleFactor(2); }},
        {"a new size", [](Node*, Sprite* s) { s->setContentSize(Size(30, 10)); }},
        {"flipped across", [](Node*, Sprite* s) { s->setFlipX(true); }},
        {"flipped upside down", [](Node*, Sprite* s) { s->setFlipY(true); }},
        {"coloured", [](Node*, Sprite* s) { s->setColor(Color3B{255, 0, 0}); }},
        {"half opacity", [](Node*, Sprite* s) { s->setOpacity(128); }},
        {"a parent at half opacity", [](Node* p, Sprite*) { p->setOpacity(128); }},
        {"moved", [](Node*, Sprite* s) { s->setPosition(40, 30); }},
        {"turned", [](Node*, Sprite* s) { s->setRotation(30); }},
        {"a parent moved", [](Node* p, Sprite*) { p->setPosition(30, -20); }},
        {"a parent scaled", [](Node* p, Sprite*) { p->setScale(1.5f); }},
    };
    for (const Case& c : cases) {
        const ChangeBuilder build = [&](Scene* scene) -> std::function<void()> {
            // The scale belongs to the shared texture, not to the sprite, so it outlives the
            // scene. Without this, the second build of the scale case would start at 2, and so
            // would each case after it.
            atlas->setScaleFactor(1);
            Node* parent = Node::create();
            Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
            // Starts in the middle of the frame, so that no change here moves the sprite out of
            // view, where it would not be drawn.
            sprite->setPosition(win.width / 2, win.height / 2);
            parent->addChild(sprite);
            scene->addChild(parent);
            // The nodes are captured by value, since the builder has returned by the time the
            // change is applied.
            return [&c, parent, sprite] { c.change(parent, sprite); };
        };
        // The two runs differ only in the flag: in the first the change meets a sprite that has
        // already drawn and kept its quad, in the second a new one.
        const std::vector<Vertex> changed = drawnWithChange(backend, true, build);
        const std::vector<Vertex> fresh = drawnWithChange(backend, false, build);
        // One quad. It also rules out a match between two empty frames.
        EXPECT_EQ(fresh.size(), 6u) << c.what;
        EXPECT_TRUE(sameVertices(changed, fresh)) << c.what;
    }
    // Leaves the shared atlas at scale 1 whichever case stands last in the table.
    atlas->setScaleFactor(1);
    Director::shared().reset();
}

// A bar draws its sprite's kept quad: a change to the sprite shows on the next
// frame as it does on a bar made with the sprite already changed.
TEST_F(SpriteTest, ABarDrawsItsSpritesChangesOnTheNextFrame) {
    loadAtlas();
    FrameRecordingBackend backend;
    Director::shared().setRenderBackend(&backend);
    const Size win = Director::shared().getWinSize();
    Texture2D* atlas = TextureCache::shared().addImage("atlas.png");
    ASSERT_NE(atlas, nullptr);
    struct Case {
        const char* what;
        // Gets the sprite as well as the bar, because most changes go to the sprite behind the
        // bar's back and the bar has to notice them.
        std::function<void(ProgressTimer* bar, Sprite* sprite)> change;
    } cases[] = {
        {"another frame", [](ProgressTimer*, Sprite* s) { s->setSpriteFrame("rotated.png"); }},
        {"its texture's scale", [&](ProgressTimer*, Sprite*) { atlas->setScaleFactor(2); }},
        {"flipped", [](ProgressTimer*, Sprite* s) { s->setFlipX(true); }},
        {"coloured", [](ProgressTimer*, Sprite* s) { s->setColor(Color3B{0, 255, 0}); }},
        {"filled further", [](ProgressTimer* b, Sprite*) { b->setPercentage(80); }},
    };
    for (const Case& c : cases) {
        const ChangeBuilder build = [&](Scene* scene) -> std::function<void()> {
            // As with the sprites, the scale case would otherwise carry over into the next build.
            atlas->setScaleFactor(1);
            Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
            ProgressTimer* bar = ProgressTimer::create(sprite);
            bar->setMidpoint(Vec2(0, 0));
            bar->setBarChangeRate(Vec2(1, 0));
            // Starting half full leaves room for the case that fills the bar to 80.
            bar->setPercentage(50);
            bar->setPosition(win.width / 2, win.height / 2);
            // Only the bar joins the scene; the sprite is seen through it and is not added as a
            // child here.
            scene->addChild(bar);
            return [&c, bar, sprite] { c.change(bar, sprite); };
        };
        const std::vector<Vertex> changed = drawnWithChange(backend, true, build);
        const std::vector<Vertex> fresh = drawnWithChange(backend, false, build);
        // A partly filled bar is still a single quad, so its count does not depend on the
        // percentage.
        EXPECT_EQ(fresh.size(), 6u) << c.what;
        EXPECT_TRUE(sameVertices(changed, fresh)) << c.what;
    }
    atlas->setScaleFactor(1);
    Director::shared().reset();
}
