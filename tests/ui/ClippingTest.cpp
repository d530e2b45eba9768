// Geometry cut to a rectangle, as a scroll view's window needs it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "UiTest.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextureCache.h"

namespace {

using namespace engine;

// Keeps every vertex it is handed.
class RecordingBackend : public NullRenderBackend {
public:
    // Each batch is passed on to the base class first, so its own bookkeeping still runs. Vertices
    // of all batches go into one flat list, while primitives gets one entry per batch. Nothing is
    // emptied at the start of a frame, so a test that draws more than once clears the lists
    // itself.
    void drawBatch(TextureId texture, const BlendFunc& blend, Primitive primitive,
                   const Vertex* vertices, std::size_t count) override {
        NullRenderBackend::drawBatch(texture, blend, primitive, vertices, count);
        drawn.insert(drawn.end(), vertices, vertices + count);
        primitives.push_back(primitive);
    }
    std::vector<Vertex> drawn;
    std::vector<Primitive> primitives;
};

Vertex at(float x, float y, float u, float v) {
    Vertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// A 100 x 100 quad at the origin, texture coordinates 0..1 across it.
void addSquare(Renderer& renderer) {
    // The corners go row by row, not around the outline. Since u is x / 100 and v is y / 100 at
    // each of them, a test can work out the right texture coordinate for any cut point.
    const Vertex quad[4] = {at(0, 0, 0, 0), at(100, 0, 1, 0), at(0, 100, 0, 1), at(100, 100, 1, 1)};
    renderer.addQuad(0, BlendFunc(), quad);
}

// Reads the vertices as separate triangles, three at a time, and adds half the absolute cross
// product of two sides. (0,0), (100,0), (0,100) gives 10000 / 2 = 5000. The absolute value makes
// winding irrelevant, and overlapping triangles count each time.
float area(const std::vector<Vertex>& triangles) {
    float total = 0;
    // Adding 2 to i, rather than taking 2 from the unsigned size, keeps an empty list from
    // wrapping around; it simply yields 0.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vertex &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
        total += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return total;
}

class ClippingTest : public ::testing::Test {
protected:
    // Runs one whole frame on a renderer of its own. The frame is ended before returning, so the
    // caller can read the finished record from the backend, which outlives the renderer.
    void draw(const std::function<void(Renderer&)>& what) {
        Renderer renderer(&backend);
        renderer.beginFrame(FrameSetup());
        what(renderer);
        renderer.endFrame();
    }
    RecordingBackend backend;
};

TEST_F(ClippingTest, GeometryIsCutToTheRectangleWithItsTextureCoordinates) {
    struct Case {
        const char* what;
        Rect clip;
        float area;
    };
    // Rectangles are x, y, width, height. "right half" spans x 50 to 150 and shares 50 x 100 with
    // the square; "a corner" shares 75 to 100 both ways, 25 x 25 = 625.
    const Case cases[] = {
        {"wholly inside", Rect(-10, -10, 200, 200), 10000},
        {"right half", Rect(50, -10, 100, 200), 5000},
        {"a corner", Rect(75, 75, 50, 50), 625},
        {"wholly outside", Rect(150, 0, 50, 50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.drawn.clear();
        draw([&](Renderer& r) {
            r.pushClip(c.clip);
            addSquare(r);
            r.popClip();
        });
        EXPECT_NEAR(area(backend.drawn), c.area, 0.01f);
        // With nothing drawn this loop checks nothing, and the area alone decides the case.
        for (const Vertex& v : backend.drawn) {
            EXPECT_GE(v.x, c.clip.getMinX() - 1e-3f);
            EXPECT_LE(v.x, c.clip.getMaxX() + 1e-3f);
            EXPECT_GE(v.y, c.clip.getMinY() - 1e-3f);
            EXPECT_LE(v.y, c.clip.getMaxY() + 1e-3f);
            // The texture stays where it was on the uncut square.
            EXPECT_NEAR(v.u, v.x / 100, 1e-4f);
            EXPECT_NEAR(v.v, v.y / 100, 1e-4f);
        }
    }
}

TEST_F(ClippingTest, NestedRectanglesIntersectAndPoppingRestoresTheOuter) {
    draw([](Renderer& r) {
        r.pushClip(Rect(0, 0, 60, 100));
        r.pushClip(Rect(40, 0, 100, 100));
        addSquare(r);  // 20 x 100 left
        r.popClip();
        addSquare(r);  // 60 x 100
        r.popClip();
        EXPECT_FALSE(r.isClipping());
        addSquare(r);  // whole
    });
    // The three squares overlap, but area adds up every triangle, so the sum shows what each clip
    // let through.
    EXPECT_NEAR(area(backend.drawn), 2000 + 6000 + 10000, 0.01f);
}

TEST_F(ClippingTest, AStripInsideAClipIsCutIntoTriangles) {
    draw([](Renderer& r) {
        r.pushClip(Rect(0, 0, 50, 100));
        r.addStrip(0, BlendFunc(), {at(0, 0, 0, 0), at(0, 100, 0, 1), at(100, 0, 1, 0), at(100, 100, 1, 1)});
        r.popClip();
    });
    // This must hold before the area is measured, because area would misread the vertices of a
    // strip.
    ASSERT_EQ(backend.primitives, std::vector<Primitive>{Primitive::Triangles});
    EXPECT_NEAR(area(backend.drawn), 5000, 0.01f);
}

// A strip handed over with a move is moved before it is cut: what the clip keeps
// is the part of the moved strip inside it.
TEST_F(ClippingTest, AMovedStripIsCutWhereTheMoveTakesIt) {
    const Vertex strip[4] = {at(0, 0, 0, 0), at(0, 100, 0, 1), at(100, 0, 1, 0), at(100, 100, 1, 1)};
    draw([&](Renderer& r) {
        r.pushClip(Rect(0, 0, 50, 100));
        // The move puts the strip at x 25 to 125 and y 10 to 110, of which the clip keeps 25 to 50
        // by 10 to 100. Cutting first would leave 50 x 100 instead.
        r.addMovedStrip(0, BlendFunc(), strip, 4, Vec2(25, 10));
        r.popClip();
    });
    ASSERT_EQ(backend.primitives, std::vector<Primitive>{Primitive::Triangles});
    EXPECT_NEAR(area(backend.drawn), 25 * 90, 0.01f);
    for (const Vertex& v : backend.drawn) {
        EXPECT_GE(v.x, 25);
        EXPECT_GE(v.y, 10);
    }
}

// Many quads handed over at once are drawn as the same quads handed over one by
// one: the same triangles in the same batches, those beside the frame left out,
// with or without a clip and after a batch of the same or another texture.
TEST_F(ClippingTest, QuadsHandedOverAtOnceDrawAsOneByOne) {
    auto quadAt = [](float x, float y) {
        return std::vector<Vertex>{at(x, y, 0, 0), at(x + 10, y, 1, 0), at(x, y + 10, 0, 1), at(x + 10, y + 10, 1, 1)};
    };
    std::vector<Vertex> quads;
    // Against the 100 x 100 frame the first, third and fifth quads lie left, right and below; the
    // other three are seen, the last one only partly.
    for (const Vec2& p : {Vec2(-50, 10), Vec2(10, 10), Vec2(200, 10), Vec2(30, 85), Vec2(40, -30), Vec2(95, 95)}) {
        const std::vector<Vertex> q = quadAt(p.x, p.y);
        quads.insert(quads.end(), q.begin(), q.end());
    }
    struct Case {
        const char* what;
        TextureId before;  // the texture of a quad drawn first (0: none)
        bool clip;
    };
    const Case cases[] = {
        {"alone", 0, false}, {"after the same texture", 7, false}, {"after another texture", 8, false},
        {"under a clip", 7, true}, {"all beside the frame", 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of 1 leaves just the quad at x -50, which is out of the frame. The std::string
        // makes this a comparison of text, not of pointers.
        const std::size_t count = std::string(c.what) == "all beside the frame" ? 1 : quads.size() / 4;
        auto drawWith = [&](bool atOnce) {
            backend.drawn.clear();
            backend.primitives.clear();
            Renderer renderer(&backend);
            renderer.beginFrame(FrameSetup{Size(100, 100), Rect(0, 0, 100, 100), Size(100, 100)});
            if (c.clip) renderer.pushClip(Rect(0, 0, 35, 100));
            if (c.before) renderer.addQuad(c.before, BlendFunc(), quadAt(50, 50).data());
            if (atOnce) {
                renderer.addQuads(7, BlendFunc(), quads.data(), count);
            } else {
                for (std::size_t i = 0; i < count; ++i) renderer.addQuad(7, BlendFunc(), quads.data() + 4 * i);
            }
            if (c.clip) renderer.popClip();
            renderer.endFrame();
            // The vertices are copied out, since the next run clears the backend's list.
            return std::make_pair(backend.drawn, renderer.drawCallsLastFrame());
        };
        const auto oneByOne = drawWith(false);
        const auto atOnce = drawWith(true);
        // Checks the reference itself, so that two equally wrong results can't pass: six vertices
        // for the quad drawn first and 3 x 6 = 18 for those in the frame. A clip changes these
        // numbers, so that case is left out.
        if (!c.clip) {
            EXPECT_EQ(oneByOne.first.size(), (c.before ? 6u : 0u) + (count > 1 ? 18u : 0u));
        }
        // Equal draw call counts show that the batches were joined the same way.
        EXPECT_EQ(atOnce.second, oneByOne.second);
        // Stops here on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(atOnce.first.size(), oneByOne.first.size());
        for (std::size_t i = 0; i < atOnce.first.size(); ++i) {
            EXPECT_EQ(atOnce.first[i].x, oneByOne.first[i].x) << i;
            EXPECT_EQ(atOnce.first[i].y, oneByOne.first[i].y) << i;
            EXPECT_EQ(atOnce.first[i].u, oneByOne.first[i].u) << i;
        }
    }
}

class ScrollViewClippingTest : public UiTest {};

TEST_F(ScrollViewClippingTest, OnlyWhatLiesInTheWindowIsDrawn) {
    RecordingBackend backend;
    Director::shared().setRenderBackend(&backend);
    Scene* scene = Scene::create();
    Director::shared().runWithScene(scene);
    ScrollView* view = ScrollView::create(Size(100, 50));
    view->setPosition(Vec2(20, 30));
    scene->addChild(view);
    Texture2D* white = TextureCache::shared().addImage("white.png");
    ASSERT_NE(white, nullptr);
    for (float y : {10.0f, 200.0f}) {  // one inside the window, one far above it
        Sprite* sprite = Sprite::createWithTexture(white);
        sprite->setPosition(Vec2(50, y));
        view->getContainer()->addChild(sprite);
    }
    stepFrames(1);
    // Without this, an empty frame would pass all the bounds checks below, which are the view's
    // position plus its size: x 20 to 120, y 30 to 80.
    ASSERT_FALSE(backend.drawn.empty());
    for (const Vertex& v : backend.drawn) {
        EXPECT_GE(v.x, 20 - 1e-3f);
        EXPECT_LE(v.x, 120 + 1e-3f);
        EXPECT_GE(v.y, 30 - 1e-3f);
        EXPECT_LE(v.y, 80 + 1e-3f);
    }
    float clippedArea = area(backend.drawn);
    view->setClippingToBounds(false);
    // The first frame's triangles would otherwise be counted again and make the second area larger
    // whatever the view did.
    backend.drawn.clear();
    stepFrames(1);
    EXPECT_GT(area(backend.drawn), clippedArea);
    // The shared director was given a pointer to the local backend, so it is reset while that
    // still exists.
    Director::shared().reset();
}

} // namespace
