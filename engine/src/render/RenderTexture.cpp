/*
 * Draws a node tree into a texture of its own and can copy the result into a Texture2D. The size
 * is fixed at creation in both points and pixels, and each render makes a new backend texture that
 * replaces the previous one. The backend is held by serial and looked up before use, so the object
 * may outlive it.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Texture2D.h"

namespace engine {

RenderTexture* RenderTexture::create(float widthPoints, float heightPoints) {
    auto& director = Director::shared();
    RenderBackend* backend = director.getRenderer().backend();
    if (!backend) {
        log("RenderTexture: no render backend");
        return nullptr;
    }
    float scale = director.getContentScaleFactor();
    float pixelsW = widthPoints * scale, pixelsH = heightPoints * scale;
    // Checked as floats: a size past the int range has no defined conversion.
    if (!(pixelsW >= 0.5f) || !(pixelsH >= 0.5f)) {
        log("RenderTexture: empty size %gx%g", widthPoints, heightPoints);
        return nullptr;
    }
    // An oversized request shrinks instead of failing, and the points follow the pixels. With a
    // limit of 4096 and a scale of 2, a width of 3000 points asks for 6000 pixels, is held to 4096
    // and becomes 2048 points.
    const float limit = static_cast<float>(Texture2D::maxSize());
    if (pixelsW > limit || pixelsH > limit) {
        log("RenderTexture: %gx%g points held to the %d pixel texture limit", widthPoints, heightPoints,
            Texture2D::maxSize());
        pixelsW = std::min(pixelsW, limit);
        pixelsH = std::min(pixelsH, limit);
        widthPoints = pixelsW / scale;
        heightPoints = pixelsH / scale;
    }
    int w = static_cast<int>(std::lround(pixelsW));
    int h = static_cast<int>(std::lround(pixelsH));
    auto* target = new RenderTexture(backend->serial(), Size(widthPoints, heightPoints), w, h);
    target->autorelease();
    return target;
}

RenderTexture::RenderTexture(std::uint64_t backendSerial, const Size& points, int pixelWidth, int pixelHeight)
    : backendSerial_(backendSerial), sizeInPoints_(points), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight) {}

RenderTexture::~RenderTexture() { releaseTexture(); }

RenderBackend* RenderTexture::liveBackend() const { return RenderBackend::findLive(backendSerial_); }

void RenderTexture::releaseTexture() {
    // When the backend is gone there is nothing to call, so the id is just forgotten.
    if (RenderBackend* backend = liveBackend(); texture_ && backend) backend->deleteTexture(texture_);
    texture_ = 0;
}

bool RenderTexture::render(Node* node) { return render(node, Director::shared().getClearColor()); }

bool RenderTexture::render(Node* node, const Color4B& clear) {
    RenderBackend* backend = liveBackend();
    // The backend must also be the one the director draws with now, not merely alive.
    if (!backend || Director::shared().getRenderer().backend() != backend) {
        log("RenderTexture: its render backend is gone");
        return false;
    }
    if (!backend->beginRenderToTexture(pixelWidth_, pixelHeight_)) {
        log("RenderTexture: cannot draw into a %dx%d texture", pixelWidth_, pixelHeight_);
        return false;
    }
    FrameSetup setup;
    setup.framePixels = Size(static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_));
    setup.viewportPixels = Rect(0, 0, setup.framePixels.width, setup.framePixels.height);
    // The design area is the whole window whatever the texture's size, so the window's content is
    // scaled to fill the texture.
    setup.designPoints = Director::shared().getWinSize();
    setup.clearColor = clear;

    // A renderer of its own: a snapshot taken while the director's renderer is
    // collecting a frame must not flush or count into that frame.
    Renderer renderer(backend);
    renderer.beginFrame(setup);
    if (node) {
        // The visit starts from the parent's world transform, so the node lands where it stands in
        // the scene. A node without a parent starts from the default transform.
        Node* parent = node->getParent();
        node->visit(renderer, parent ? parent->nodeToWorldTransform() : AffineTransform());
    }
    // This must come before endRenderToTexture: it flushes the triangles still pending, which
    // would otherwise miss the target.
    renderer.endFrame();
    drawCalls_ = renderer.drawCallsLastFrame();

    TextureId drawn = backend->endRenderToTexture();
    if (!drawn) {
        log("RenderTexture: the backend returned no texture");
        return false;
    }
    // The old texture goes only once a new one exists, so a failed render keeps the earlier
    // picture.
    releaseTexture();
    texture_ = drawn;
    return true;
}

bool RenderTexture::readPixels(std::vector<std::uint8_t>& rgba) const {
    RenderBackend* backend = liveBackend();
    if (!texture_ || !backend) return false;
    int w = 0, h = 0;
    // The size has to match exactly because makeTexture2D walks the buffer with pixelWidth_ and
    // pixelHeight_.
    return backend->readPixels(texture_, rgba, w, h) && w == pixelWidth_ && h == pixelHeight_;
}

Texture2D* RenderTexture::makeTexture2D() const {
    std::vector<std::uint8_t> bottomUp;
    if (!readPixels(bottomUp)) {
        log("RenderTexture: nothing drawn to copy");
        return nullptr;
    }
    // Texture2D keeps the top row first.
    std::vector<std::uint8_t> topDown(bottomUp.size());
    std::size_t stride = static_cast<std::size_t>(pixelWidth_) * 4;
    // Rows are copied in reverse order: with a height of 3, row 0 goes to row 2, row 1 stays and
    // row 2 goes to row 0.
    for (int y = 0; y < pixelHeight_; ++y)
        std::copy_n(bottomUp.data() + static_cast<std::size_t>(y) * stride, stride,
                    topDown.data() + static_cast<std::size_t>(pixelHeight_ - 1 - y) * stride);
    Texture2D* texture = Texture2D::createWithRgba(std::move(topDown), pixelWidth_, pixelHeight_, true);
    // Pixels per point, so the copy keeps its size in points: 200 pixels over 100 points give a
    // factor of 2.
    if (texture) texture->setScaleFactor(static_cast<float>(pixelWidth_) / sizeInPoints_.width);
    return texture;
}

} // namespace engine
