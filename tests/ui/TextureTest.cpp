/*
 * Checks a texture's life from PNG file to backend: decoding, premultiplying, caching by path,
 * uploading on first use and deletion. Loading gives pixels in memory only; asking for the
 * texture's name on a backend is what uploads it, once for each backend until a setting changes.
 * The cache is shared, so the tests that count its entries or its live textures rely on starting
 * with it empty.
 */
#include <gtest/gtest.h>

#include "UiTest.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/ui/Texture2D.h"

using namespace engine;

class TextureTest : public UiTest {};

TEST_F(TextureTest, DecodesPngPixelsAndPremultipliesAlpha) {
    Texture2D* texture = TextureCache::shared().addImage("atlas.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 64);
    EXPECT_EQ(texture->getPixelsHigh(), 32);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->pixelAt(0, 0), (Color4B{255, 0, 0, 255}));
    EXPECT_EQ(texture->pixelAt(16, 0), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(texture->pixelAt(63, 0), (Color4B{0, 0, 0, 0}));
    // Half-transparent white comes out premultiplied.
    EXPECT_EQ(texture->pixelAt(0, 31), (Color4B{128, 128, 128, 128}));
}

TEST_F(TextureTest, ContentSizeIsPixelsOverContentScaleFactor) {
    // Set before loading; 64 by 32 pixels at a factor of 2 make 32 by 16 units.
    Director::shared().setContentScaleFactor(2);
    Texture2D* texture = TextureCache::shared().addImage("atlas.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(32, 16));
}

TEST_F(TextureTest, CacheSharesOneTexturePerResolvedPath) {
    Texture2D* a = TextureCache::shared().addImage("atlas.png");
    Texture2D* b = TextureCache::shared().addImage(std::string(RIDGEHAUL_TEST_FIXTURES) + "/atlas.png");
    // The short name and the full path lead to the same file, so both calls give the same object
    // and the cache holds one entry.
    EXPECT_EQ(a, b);
    EXPECT_EQ(TextureCache::shared().size(), 1u);
}

TEST_F(TextureTest, UploadsLazilyAndAgainToANewBackend) {
    Texture2D* texture = TextureCache::shared().addImage("white.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isUploaded());
    {
        // Lives only in this block, so the texture is still uploaded to it when it goes, and must
        // not take its old name over to the next backend.
        NullRenderBackend first;
        TextureId id = texture->getName(&first);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(texture->getName(&first), id);
        EXPECT_EQ(first.liveTextures(), 1u);
        texture->setRepeat(true);  // needs a fresh upload with the new wrap mode
        // The old upload goes at once, but the new one waits until the name is asked for again.
        EXPECT_EQ(first.liveTextures(), 0u);
        texture->getName(&first);
        EXPECT_EQ(first.liveTextures(), 1u);
    }
    NullRenderBackend second;
    EXPECT_NE(texture->getName(&second), 0u);
    EXPECT_EQ(second.liveTextures(), 1u);
    // Releasing deletes through the backend it lives on.
    TextureCache::shared().removeAllTextures();
    // Emptying the cache drops only its own hold on the texture; the pool may have one too, so it
    // is drained before the count.
    AutoreleasePool::shared().drain();
    EXPECT_EQ(second.liveTextures(), 0u);
}

TEST_F(TextureTest, BadImagesGiveNullAndALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"missing.png", "missing.png not found"},
        {"notapng.png", "is not a PNG file"},
        {"truncated.png", "cannot decode"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_EQ(TextureCache::shared().addImage(c.file), nullptr) << c.file;
        EXPECT_TRUE(capture.contains(c.logged)) << c.file;
    }
}

// A palette image is premultiplied through its colours, not pixel by pixel; the
// pixels must come out as premultiplying each decoded pixel gives them.
TEST_F(TextureTest, APaletteImageIsPremultipliedAsEachOfItsPixelsWouldBe) {
    const std::string file = std::string(RIDGEHAUL_ASSET_DIR) + "/published/hd/ui.png";
    // Made directly and not through the cache, so the same file gives two textures, one with its
    // alpha left alone.
    Texture2D* straight = Texture2D::createWithPngFile(file, false);
    Texture2D* premultiplied = Texture2D::createWithPngFile(file, true);
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(premultiplied, nullptr);
    const std::vector<std::uint8_t>& in = straight->getPixels();
    const std::vector<std::uint8_t>& out = premultiplied->getPixels();
    ASSERT_EQ(in.size(), out.size());
    std::size_t edges = 0, wrong = 0;
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const unsigned a = in[i + 3];
        // Only partial alpha puts the rounding to the test: 0 gives 0 and 255 gives the colour
        // back under any rounding.
        if (a != 0 && a != 255) ++edges;
        // Adding 127 before the division rounds to the nearest value: 255 at alpha 128 is 32640,
        // plus 127 is 32767, and over 255 that gives 128.
        for (int c = 0; c < 3; ++c)
            if (out[i + c] != (in[i + c] * a + 127) / 255) ++wrong;
        if (out[i + 3] != a) ++wrong;
    }
    EXPECT_GT(edges, 1000u) << "the image should have soft edges to show the rounding";
    EXPECT_EQ(wrong, 0u);
}
