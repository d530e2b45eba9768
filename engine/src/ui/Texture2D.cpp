#include "engine/ui/Texture2D.h"

#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

struct PngReader {
    const std::string* bytes;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->offset + length > reader->bytes->size()) {
        png_error(png, "truncated data");
        return;
    }
    std::memcpy(out, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
}

void onPngError(png_structp png, png_const_charp message) {
    auto* what = static_cast<std::string*>(png_get_error_ptr(png));
    logWarning("Texture2D: cannot decode %s: %s", what->c_str(), message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Most pixels of game art are opaque or empty, which premultiplying keeps or
// clears; only the edges need the rounding division. Start-up decodes every
// menu image, so this loop shows in the launch time.
void premultiplyAlpha(std::uint8_t* pixels, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
}

// An image's pixels are megabytes of fresh memory, which the kernel would hand
// over (and clear) 4 KB at a fault; in 2 MB pages the faults are 500 times fewer.
void adviseHugePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// Decodes into RGBA8, top row first, premultiplied when asked. libpng reports
// errors by longjmp, so nothing with a destructor may live between setjmp and the
// end of decoding except what is declared before setjmp.
bool decodePng(const std::string& bytes, std::string what, bool premultiply, std::vector<std::uint8_t>& pixels,
               int& width, int& height) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        logWarning("Texture2D: %s is not a PNG file", what.c_str());
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &what, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReader reader{&bytes, 0};
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        pixels.clear();
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(Texture2D::maxSize()) ||
        h > static_cast<png_uint_32>(Texture2D::maxSize()))
        png_error(png, "unsupported image size");
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Most of the game's art is palette images. Their rows are read as colour
    // indices and looked up in the palette made RGBA (and premultiplied) once, so
    // no pixel is expanded, copied or premultiplied twice.
    if (colorType == PNG_COLOR_TYPE_PALETTE && !interlaced) {
        std::uint8_t colours[256][4] = {};  // indices past the palette read as clear
        png_colorp palette = nullptr;
        int count = 0;
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (!png_get_PLTE(png, info, &palette, &count)) png_error(png, "no palette");
        if (!png_get_tRNS(png, info, &alphas, &alphaCount, nullptr)) alphaCount = 0;
        for (int i = 0; i < std::min(count, 256); ++i) {
            const unsigned a = i < alphaCount ? alphas[i] : 255;
            const png_color c = palette[i];
            colours[i][0] = premultiply ? static_cast<std::uint8_t>((c.red * a + 127) / 255) : c.red;
            colours[i][1] = premultiply ? static_cast<std::uint8_t>((c.green * a + 127) / 255) : c.green;
            colours[i][2] = premultiply ? static_cast<std::uint8_t>((c.blue * a + 127) / 255) : c.blue;
            colours[i][3] = static_cast<std::uint8_t>(a);
        }
        if (bitDepth < 8) png_set_packing(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != w) png_error(png, "unexpected pixel layout");
        row.resize(w);
        // Grown a row at a time: each row is cleared and written while in the cache,
        // instead of the whole image cleared first and written again.
        pixels.clear();
        pixels.reserve(stride * h);
        adviseHugePages(pixels.data(), stride * h);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            const std::size_t at = pixels.size();
            pixels.resize(at + stride);
            std::uint8_t* out = pixels.data() + at;
            for (png_uint_32 x = 0; x < w; ++x) std::memcpy(out + 4 * x, colours[row[x]], 4);
        }
    } else {
        if (bitDepth == 16) png_set_strip_16(png);
        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected pixel layout");
        pixels.assign(stride * h, 0);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * stride;
        png_read_image(png, rows.data());
        if (premultiply) premultiplyAlpha(pixels.data(), pixels.size());
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

Texture2D* Texture2D::createWithPngFile(const std::string& fullPath, bool premultiply) {
    auto bytes = FileUtils::readFile(fullPath);
    if (!bytes) {
        logWarning("Texture2D: cannot read %s", fullPath.c_str());
        return nullptr;
    }
    Texture2D* texture = createWithPngData(*bytes, fullPath, premultiply);
    if (texture) texture->path_ = fullPath;
    return texture;
}

Texture2D* Texture2D::createWithPngData(const std::string& bytes, const std::string& what,
                                        bool premultiply) {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    if (!decodePng(bytes, what, premultiply, pixels, width, height)) return nullptr;
    return createWithRgba(std::move(pixels), width, height, premultiply);
}

int Texture2D::maxSize() {
    int limit = RenderBackend::kTextureSizeLimit;
    if (RenderBackend* backend = Director::shared().getRenderer().backend())
        limit = std::min(limit, std::max(1, backend->maxTextureSize()));
    return limit;
}

Texture2D* Texture2D::createWithRgba(std::vector<std::uint8_t> rgba, int width, int height,
                                     bool premultiplied) {
    if (width > maxSize() || height > maxSize()) {
        log("Texture2D: %dx%d is larger than the %d pixel limit", width, height, maxSize());
        return nullptr;
    }
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        log("Texture2D: pixel data does not match %dx%d", width, height);
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->pixels_ = std::move(rgba);
    texture->width_ = width;
    texture->height_ = height;
    texture->premultiplied_ = premultiplied;
    texture->setScaleFactor(Director::shared().getContentScaleFactor());
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() { releaseUpload(); }

void Texture2D::setScaleFactor(float factor) {
    const float scale = factor > 0 ? factor : 1;
    if (scale == scaleFactor_) return;
    scaleFactor_ = scale;
    ++revision_;
}

Size Texture2D::getContentSize() const {
    return Size(static_cast<float>(width_) / scaleFactor_, static_cast<float>(height_) / scaleFactor_);
}

Color4B Texture2D::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return Color4B{0, 0, 0, 0};
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

void Texture2D::setLinearFilter(bool linear) {
    if (options_.linearFilter == linear) return;
    options_.linearFilter = linear;
    releaseUpload();
}

void Texture2D::setRepeat(bool repeat) {
    if (options_.repeat == repeat) return;
    options_.repeat = repeat;
    releaseUpload();
}

bool Texture2D::readPixelsAgain() {
    auto bytes = path_.empty() ? std::nullopt : FileUtils::readFile(path_);
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    if (!bytes || !decodePng(*bytes, path_, premultiplied_, pixels, width, height) || width != width_ ||
        height != height_) {
        log("Texture2D: cannot read %s again to upload it", path_.c_str());
        return false;
    }
    pixels_ = std::move(pixels);
    return true;
}

TextureId Texture2D::upload(RenderBackend* backend) {
    if (!backend) return 0;
    if (uploadedTo_ == backend->serial() && id_ != 0) return id_;
    releaseUpload();
    if (pixels_.empty() && !readPixelsAgain()) return 0;
    // The backend takes rows bottom to top. A texture read from a file hands its
    // pixels over (flipped in place) and reads the file again should it need
    // them, so an image is held once, by the backend, and not twice.
    const bool handOver = !path_.empty();
    // A backend that keeps only the size (headless) gets no pixels to turn.
    const bool turn = backend->readsTexturePixels();
    std::vector<std::uint8_t> flipped;
    if (!handOver && turn) flipped.resize(pixels_.size());
    std::uint8_t* rows = handOver ? pixels_.data() : flipped.data();
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    if (turn && handOver) {
        for (int y = 0; y < height_ / 2; ++y) {
            std::uint8_t* a = rows + static_cast<std::size_t>(y) * stride;
            std::uint8_t* b = rows + static_cast<std::size_t>(height_ - 1 - y) * stride;
            std::swap_ranges(a, a + stride, b);
        }
    } else if (turn) {
        for (int y = 0; y < height_; ++y)
            std::memcpy(rows + static_cast<std::size_t>(height_ - 1 - y) * stride,
                        pixels_.data() + static_cast<std::size_t>(y) * stride, stride);
    }
    id_ = backend->createTexture(width_, height_, turn ? rows : nullptr, options_);
    if (handOver) std::vector<std::uint8_t>().swap(pixels_);
    if (id_ == 0) {
        log("Texture2D: the backend refused a %dx%d texture (%s)", width_, height_, path_.c_str());
        return 0;
    }
    uploadedTo_ = backend->serial();
    return id_;
}

void Texture2D::releaseUpload() {
    if (id_ != 0) {
        if (RenderBackend* backend = RenderBackend::findLive(uploadedTo_)) backend->deleteTexture(id_);
    }
    id_ = 0;
    uploadedTo_ = 0;
}

} // namespace engine
