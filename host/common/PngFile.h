#pragma once
#include <cstdint>
#include <string>
#include <vector>

// PNG files of RGBA8 pixels through libpng. Pixels are held rows bottom to top,
// as the frame buffer gives them; the file is written top row first, as PNG wants.
class PngFile {
public:
    // Writes atomically enough for a screenshot: a failed write leaves no file.
    static bool write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& error);
    static bool read(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
                     std::string& error);
};
