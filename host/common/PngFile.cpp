/*
 * Writes and reads PNG files as 8-bit RGBA buffers, flipping the row order by giving libpng row
 * pointers in reverse rather than by moving pixels. The libpng calls that do the coding run in
 * helpers that each set their own setjmp point. On an error, onError stores the message in the
 * caller's error string and jumps there, so the helper returns false. write and read then free the
 * libpng structs whether or not the helper succeeded.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

// Lets the early returns in write and read close the file without a call of their own.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; these turn them into a message and a return.
void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    // libpng does not allow an error handler to return, so control goes to the setjmp of the
    // helper now running.
    png_longjmp(png, 1);
}
// An empty handler keeps libpng from printing warnings to stderr, as its default one does.
void onWarning(png_structp, png_const_charp) {}

// The libpng calls that may jump back, kept apart so no local of the callers
// lives across the jump.
bool writeImage(png_structp png, png_infop info, std::FILE* file, int width, int height, png_bytepp rows) {
    // The jump point must be set before the first call that can fail, and it dies when its
    // function returns, so each helper needs its own.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool readHeader(png_structp png, png_infop info, std::FILE* file, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // read has already consumed the 8 signature bytes, so libpng must not look for them again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Whatever the file holds, hand back 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Only images without alpha gain this opaque byte; existing alpha is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Must come after the transforms, so that libpng's row layout matches the 4 bytes per pixel
    // that read allocates.
    png_read_update_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    return true;
}

bool readImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool PngFile::write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                    std::string& error) {
    // The signs are checked before the casts, and the product is taken in size_t so it does not
    // overflow int. A 2x3 image needs 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "pixel buffer does not match " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also copes with null pointers, so it serves whichever of the two creations failed.
        png_destroy_write_struct(&png, &info);
        error = "libpng could not start";
        return false;
    }
    // Entry 0 points at the last row in memory: for width 2 and height 3 that is byte 16. The
    // const_cast is there because libpng takes non-const rows even when writing.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            rgba.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4);
    bool ok = writeImage(png, info, file.get(), width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out late errors such as a full disk, since the closer ignores what
    // fclose returns.
    if (std::fflush(file.get()) != 0) ok = false;
    // Closed before the remove below, because Windows does not delete a file that is open.
    file.reset();
    if (!ok) {
        if (error.empty()) error = "could not write " + path;
        std::remove(path.c_str());
    }
    return ok;
}

bool PngFile::read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
                   std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "libpng could not start";
        return false;
    }
    png_uint_32 w = 0, h = 0;
    // The upper bounds make the casts to int safe and limit the buffer size.
    bool ok = readHeader(png, info, file.get(), w, h) && w > 0 && h > 0 && w <= 65536 && h <= 65536;
    if (ok) {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        // The outputs are set before decoding, so after a failed readImage they may hold a partly
        // filled picture; callers must go by the return value.
        rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] =
                rgba.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
        ok = readImage(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok && error.empty()) error = path + " could not be decoded";
    return ok;
}
