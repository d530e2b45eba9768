#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// An RGBA8 image kept in memory and uploaded to the render backend the first
// time it is drawn. Pixels are stored with the top row first; texture
// coordinates put v = 0 at the bottom row, as the backends expect. A texture
// read from a file gives its pixels to the backend when it is uploaded and reads
// the file again if a new backend (a re-created window) or new filtering needs
// them; one made from pixels in memory keeps them.
class Texture2D : public Ref {
public:
    // Decodes a PNG file (full path). Null and a log line when it cannot be read.
    static Texture2D* createWithPngFile(const std::string& fullPath, bool premultiply = true);
    // Decodes PNG bytes already in memory; `what` names the source in log lines.
    static Texture2D* createWithPngData(const std::string& bytes, const std::string& what,
                                        bool premultiply = true);
    // Raw RGBA8 pixels, top row first. `premultiplied` says what the data already is.
    static Texture2D* createWithRgba(std::vector<std::uint8_t> rgba, int width, int height,
                                     bool premultiplied);
    ~Texture2D() override;

    // The largest width or height a texture may have: the renderer's limit, or
    // the attached backend's when that is smaller. Bigger images are refused and
    // computed sizes (labels, snapshots) are clamped to it.
    static int maxSize();

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points: pixels divided by the content scale factor in force when made.
    Size getContentSize() const;
    float getScaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float factor);
    // Changes whenever something a sprite's quad is worked out from changes (the
    // scale factor; the pixel size and premultiplication are fixed when made),
    // so a sprite that keeps its quad knows to work it out again.
    std::uint32_t getRevision() const { return revision_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // The blend function drawing this texture needs.
    BlendFunc getBlendFunc() const {
        return premultiplied_ ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
    }
    // Empty once a texture read from a file has been uploaded.
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    // RGBA of one pixel (x from the left, y from the top); clear where getPixels is empty.
    Color4B pixelAt(int x, int y) const;

    // Filtering and wrapping; changing them after upload re-uploads on next draw.
    void setLinearFilter(bool linear);
    void setRepeat(bool repeat);
    void setAntiAliasTexParameters() { setLinearFilter(true); }
    void setAliasTexParameters() { setLinearFilter(false); }
    const TextureOptions& getOptions() const { return options_; }

    // The backend's id for this texture, uploading first if `backend` has not got
    // it yet. 0 with no backend.
    // Asked once per quad drawn, so the usual answer is inline.
    TextureId getName(RenderBackend* backend) {
        if (backend && id_ != 0 && uploadedTo_ == backend->serial()) return id_;
        return upload(backend);
    }
    bool isUploaded() const { return uploadedTo_ != 0; }
    // The full file path it came from, if any.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

private:
    Texture2D() = default;
    void releaseUpload();
    bool readPixelsAgain();
    // getName's slow path: (re)uploads the pixels to `backend`.
    TextureId upload(RenderBackend* backend);

    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float scaleFactor_ = 1;
    bool premultiplied_ = true;
    std::uint32_t revision_ = 0;
    TextureOptions options_;
    std::string path_;
    TextureId id_ = 0;
    std::uint64_t uploadedTo_ = 0;  // serial of the backend holding id_
};

} // namespace engine
