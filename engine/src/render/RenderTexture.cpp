#include "engine/render/RenderTexture.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

RenderTexture* RenderTexture::create(float widthPoints, float heightPoints) {
    auto& director = Director::shared();
    RenderBackend* backend = director.getRenderer().backend();
    if (!backend) {
        log("RenderTexture: no render backend");
        return nullptr;
    }
    float scale = director.getContentScaleFactor();
    int w = static_cast<int>(std::lround(widthPoints * scale));
    int h = static_cast<int>(std::lround(heightPoints * scale));
    if (widthPoints <= 0 || heightPoints <= 0 || w <= 0 || h <= 0) {
        log("RenderTexture: empty size %gx%g", widthPoints, heightPoints);
        return nullptr;
    }
    auto* target = new RenderTexture(backend, Size(widthPoints, heightPoints), w, h);
    target->autorelease();
    return target;
}

RenderTexture::RenderTexture(RenderBackend* backend, const Size& points, int pixelWidth, int pixelHeight)
    : backend_(backend), sizeInPoints_(points), pixelWidth_(pixelWidth), pixelHeight_(pixelHeight) {}

RenderTexture::~RenderTexture() { releaseTexture(); }

bool RenderTexture::backendIsCurrent() const {
    return backend_ && Director::shared().getRenderer().backend() == backend_;
}

void RenderTexture::releaseTexture() {
    if (texture_ && backendIsCurrent()) backend_->deleteTexture(texture_);
    texture_ = 0;
}

bool RenderTexture::render(Node* node) { return render(node, Director::shared().getClearColor()); }

bool RenderTexture::render(Node* node, const Color4B& clear) {
    if (!backendIsCurrent()) {
        log("RenderTexture: its render backend is gone");
        return false;
    }
    if (!backend_->beginRenderToTexture(pixelWidth_, pixelHeight_)) {
        log("RenderTexture: cannot draw into a %dx%d texture", pixelWidth_, pixelHeight_);
        return false;
    }
    FrameSetup setup;
    setup.framePixels = Size(static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_));
    setup.viewportPixels = Rect(0, 0, setup.framePixels.width, setup.framePixels.height);
    setup.designPoints = Director::shared().getWinSize();
    setup.clearColor = clear;

    // A renderer of its own: a snapshot taken while the director's renderer is
    // collecting a frame must not flush or count into that frame.
    Renderer renderer(backend_);
    renderer.beginFrame(setup);
    if (node) {
        Node* parent = node->getParent();
        node->visit(renderer, parent ? parent->nodeToWorldTransform() : AffineTransform());
    }
    renderer.endFrame();
    drawCalls_ = renderer.drawCallsLastFrame();

    TextureId drawn = backend_->endRenderToTexture();
    if (!drawn) {
        log("RenderTexture: the backend returned no texture");
        return false;
    }
    releaseTexture();
    texture_ = drawn;
    return true;
}

bool RenderTexture::readPixels(std::vector<std::uint8_t>& rgba) const {
    if (!texture_ || !backendIsCurrent()) return false;
    int w = 0, h = 0;
    return backend_->readPixels(texture_, rgba, w, h) && w == pixelWidth_ && h == pixelHeight_;
}

} // namespace engine
