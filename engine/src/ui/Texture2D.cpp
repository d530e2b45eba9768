#include "engine/ui/Texture2D.h"

#include <png.h>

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
void premultiplyAlpha(std::vector<std::uint8_t>& pixels) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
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
    if (bitDepth == 16) png_set_strip_16(png);
    // Every pixel of a palette image is one of its colours, so premultiplying the
    // (at most 256) colours gives the same pixels as premultiplying each of them.
    bool premultiplied = false;
    if (colorType == PNG_COLOR_TYPE_PALETTE && premultiply) {
        png_colorp palette = nullptr;
        int colours = 0;
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_PLTE(png, info, &palette, &colours) && colours > 0) {
            if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas && alphaCount > 0) {
                png_color scaled[PNG_MAX_PALETTE_LENGTH];
                std::memcpy(scaled, palette, sizeof(png_color) * static_cast<std::size_t>(colours));
                for (int i = 0; i < std::min(alphaCount, colours); ++i) {
                    const unsigned a = alphas[i];
                    scaled[i].red = static_cast<png_byte>((scaled[i].red * a + 127) / 255);
                    scaled[i].green = static_cast<png_byte>((scaled[i].green * a + 127) / 255);
                    scaled[i].blue = static_cast<png_byte>((scaled[i].blue * a + 127) / 255);
                }
                png_set_PLTE(png, info, scaled, colours);
            }
            premultiplied = true;
        }
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w * 4) png_error(png, "unexpected pixel layout");
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    if (premultiply && !premultiplied) premultiplyAlpha(pixels);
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

Size Texture2D::getContentSize() const {
    return Size(static_cast<float>(width_) / scaleFactor_, static_cast<float>(height_) / scaleFactor_);
}

BlendFunc Texture2D::getBlendFunc() const {
    return premultiplied_ ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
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
    std::vector<std::uint8_t> flipped;
    if (!handOver) flipped.resize(pixels_.size());
    std::uint8_t* rows = handOver ? pixels_.data() : flipped.data();
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    if (handOver) {
        std::vector<std::uint8_t> row(stride);
        for (int y = 0; y < height_ / 2; ++y) {
            std::uint8_t* a = rows + static_cast<std::size_t>(y) * stride;
            std::uint8_t* b = rows + static_cast<std::size_t>(height_ - 1 - y) * stride;
            std::memcpy(row.data(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.data(), stride);
        }
    } else {
        for (int y = 0; y < height_; ++y)
            std::memcpy(rows + static_cast<std::size_t>(height_ - 1 - y) * stride,
                        pixels_.data() + static_cast<std::size_t>(y) * stride, stride);
    }
    id_ = backend->createTexture(width_, height_, rows, options_);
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
