/*
 * Describes the running scene as JSON: the readable labels, the panel sprites and, on the driving
 * screen, the HUD parts, with boxes in frame pixels from the top left. walk goes down the node
 * tree, writing panels straight to their own writer but gathering labels in a vector, because a
 * later OverlayLayer may discard those found so far. describeRunningScene then writes the labels
 * and joins the pieces into one object, which writeFor stores beside a PNG.
 */
#include "ScreenInventory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "run/PlayLayer.h"
#include "shell/OverlayLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/BMFontConfiguration.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

struct Frame {
    int width, height;
};

// A node's box in frame pixels, top-left origin.
struct PixelRect {
    float x, y, w, h;
};

// All four corners are transformed and their extremes taken, so a rotated or mirrored node gets
// its upright bounding box.
PixelRect pixelRect(const engine::Node* node, const Frame& frame) {
    const engine::Size size = node->getContentSize();
    const engine::AffineTransform t = node->nodeToWorldTransform();
    const engine::Vec2 corners[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                                     t.apply({size.width, size.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const engine::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const auto& director = engine::Director::shared();
    const engine::Rect viewport = director.getViewport();
    const float scale = director.getFrameScale();
    // World points to frame pixels (bottom-left), then flipped to the image's rows.
    const float left = viewport.origin.x + minX * scale, right = viewport.origin.x + maxX * scale;
    const float bottom = viewport.origin.y + minY * scale, top = viewport.origin.y + maxY * scale;
    // The flip turns the top edge into y: in a frame 600 high, a box from 100 to 150 above the
    // bottom gets y 450 and h 50.
    return {left, static_cast<float>(frame.height) - top, right - left, top - bottom};
}

// Shown, and not see-through all the way up.
bool seen(const engine::Node* node) {
    if (!node->isVisibleInTree()) return false;
    for (const engine::Node* n = node; n; n = n->getParent())
        if (n->getOpacity() == 0 || n->getScaleX() == 0 || n->getScaleY() == 0) return false;
    return true;
}

std::uint8_t displayedOpacity(const engine::Node* node) {
    int opacity = 255;
    // Integer division rounds down at each level: a node at 128 under a parent at 128 gives 64.
    for (const engine::Node* n = node; n; n = n->getParent()) opacity = opacity * n->getOpacity() / 255;
    return static_cast<std::uint8_t>(opacity);
}

// Adds its keys to an object the caller has already opened and will close.
void writeRect(Writer& w, const PixelRect& r) {
    w.Key("x");
    w.Double(r.x);
    w.Key("y");
    w.Double(r.y);
    w.Key("w");
    w.Double(r.w);
    w.Key("h");
    w.Double(r.h);
}

// The part of `r` inside `clip`; empty (w or h 0) when they do not meet.
PixelRect intersect(const PixelRect& r, const PixelRect& clip) {
    const float left = std::max(r.x, clip.x), top = std::max(r.y, clip.y);
    const float right = std::min(r.x + r.w, clip.x + clip.w), bottom = std::min(r.y + r.h, clip.y + clip.h);
    // Boxes that miss each other give a negative difference, clamped to 0: spans 0-10 and 20-30
    // have left 20 and right 10, so w is 0.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// A label held until the walk ends; rect is already clipped, and rect and outline are in frame
// pixels.
struct SeenLabel {
    std::string text;
    PixelRect rect;
    float outline;
    int opacity;
};

// clip is passed by value, so a scroll view narrows it for its own subtree and not for its
// siblings, while labels and panels are shared by the whole walk.
void walk(const engine::Node* node, const Frame& frame, PixelRect clip, std::vector<SeenLabel>& labels,
          Writer& panels) {
    // Returning here skips the children too, as a hidden node hides its whole subtree.
    if (!node->isVisible()) return;
    // A modal backdrop: what was drawn before it is behind it, not for reading now.
    if (const auto* backdrop = dynamic_cast<const OverlayLayer*>(node); backdrop && seen(node)) labels.clear();
    // A scroll view draws its content only inside its own rectangle.
    if (const auto* scroll = dynamic_cast<const engine::ScrollView*>(node); scroll && scroll->isClippingToBounds())
        clip = intersect(clip, pixelRect(node, frame));
    // Stays empty for nodes that are not labels, and the blank test below then drops them.
    std::string text;
    float outline = 0;
    if (const auto* bm = dynamic_cast<const engine::LabelBMFont*>(node)) {
        text = bm->getString();
        // The font's outline is in its page's pixels, drawn at the label's scale.
        if (const engine::BMFontConfiguration* font = bm->getConfiguration()) {
            const engine::AffineTransform t = node->nodeToWorldTransform();
            // The root of the determinant is the mean scale whatever the rotation: 2 across by 0.5
            // up gives 1. An outline of 4 at content scale 2, world scale 1.5 and frame scale 2
            // comes out as 4 / 2 * 1.5 * 2 = 6.
            const float worldScale = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
            const float contentScale = engine::Director::shared().getContentScaleFactor();
            outline = font->outline / (contentScale > 0 ? contentScale : 1) * worldScale *
                      engine::Director::shared().getFrameScale();
        }
    } else if (const auto* ttf = dynamic_cast<const engine::LabelTTF*>(node)) {
        text = ttf->getString();
    }
    const bool blank = text.find_first_not_of(" \t\n") == std::string::npos;
    // A label scrolled wholly out of view has no area left and is dropped; one partly cut keeps
    // its full text with the smaller box.
    const PixelRect shown = intersect(pixelRect(node, frame), clip);
    if (!blank && seen(node) && shown.w > 0 && shown.h > 0)
        labels.push_back({text, shown, outline, displayedOpacity(node)});
    // Panels are written at once with their full box, so neither the clip nor a later backdrop
    // changes them.
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node); sprite && seen(node)) {
        const std::string name = engine::SpriteFrameCache::shared().nameOf(sprite->getSpriteFrame());
        // rfind limited to position 0 is a prefix test.
        if (name.rfind("panel_", 0) == 0) {
            panels.StartObject();
            panels.Key("frame");
            panels.String(name.c_str());
            writeRect(panels, pixelRect(node, frame));
            panels.EndObject();
        }
    }
    // Children come after their parent, so a backdrop clears what preceded it but keeps the labels
    // it contains.
    for (const engine::Node* child : node->getChildren()) walk(child, frame, clip, labels, panels);
}

} // namespace

std::string ScreenInventory::describeRunningScene(int frameWidth, int frameHeight) {
    const Frame frame{frameWidth, frameHeight};
    // Labels and panels each get a buffer, so both arrays can be finished before being placed in
    // the outer object.
    rapidjson::StringBuffer labelsOut, panelsOut, out;
    Writer labels(labelsOut), panels(panelsOut);
    std::vector<SeenLabel> seenLabels;
    panels.StartArray();
    const auto& director = engine::Director::shared();
    const engine::Scene* scene = director.getRunningScene();
    const PlayLayer* play = nullptr;
    if (scene) {
        // The starting clip spans -1e6 to 1e6 both ways, far beyond a real frame, so only scroll
        // views cut anything.
        walk(scene, frame, {-1e6f, -1e6f, 2e6f, 2e6f}, seenLabels, panels);
        // Only direct children are tried; when none is a PlayLayer the last cast leaves play null
        // and "hud" stays an empty array.
        for (const engine::Node* child : scene->getChildren())
            if ((play = dynamic_cast<const PlayLayer*>(child))) break;
    }
    labels.StartArray();
    for (const SeenLabel& label : seenLabels) {
        labels.StartObject();
        labels.Key("text");
        labels.String(label.text.c_str());
        writeRect(labels, label.rect);
        labels.Key("outline");
        labels.Double(label.outline);
        labels.Key("opacity");
        labels.Int(label.opacity);
        labels.EndObject();
    }
    labels.EndArray();
    panels.EndArray();

    Writer w(out);
    w.StartObject();
    w.Key("width");
    w.Int(frameWidth);
    w.Key("height");
    w.Int(frameHeight);
    w.Key("contentScale");
    w.Double(director.getContentScaleFactor());
    w.Key("labels");
    // RawValue copies the text in unchanged, so both arrays must have been closed by now.
    w.RawValue(labelsOut.GetString(), labelsOut.GetSize(), rapidjson::kArrayType);
    w.Key("panels");
    w.RawValue(panelsOut.GetString(), panelsOut.GetSize(), rapidjson::kArrayType);
    w.Key("hud");
    w.StartArray();
    // A missing or unseen node is left out, so "hud" lists only what shows.
    auto readout = [&](const char* name, const engine::Node* node) {
        if (!node || !seen(node)) return;
        w.StartObject();
        w.Key("name");
        w.String(name);
        writeRect(w, pixelRect(node, frame));
        w.EndObject();
    };
    if (play) {
        for (const char* name : {"moneyLabel", "distanceLabel", "healthBack"}) readout(name, play->getMember(name));
        // The HUD's one button is its pause button.
        std::vector<const engine::Node*> todo{play->getMember("hudLayer")};
        while (!todo.empty()) {
            const engine::Node* node = todo.back();
            todo.pop_back();
            if (!node) continue;
            if (dynamic_cast<const engine::MenuItem*>(node)) readout("pauseBtn", node);
            for (const engine::Node* child : node->getChildren()) todo.push_back(child);
        }
    }
    w.EndArray();
    w.EndObject();
    return out.GetString();
}

std::string ScreenInventory::fileFor(const std::string& png) {
    // "shot.png" and "shot" both give "shot.json"; a bare ".png" is too short to be cut and gives
    // ".png.json".
    const std::string stem = png.size() > 4 && png.ends_with(".png") ? png.substr(0, png.size() - 4) : png;
    return stem + ".json";
}

bool ScreenInventory::writeFor(const std::string& png, int frameWidth, int frameHeight) {
    const std::string file = fileFor(png);
    std::ofstream out(file, std::ios::trunc);
    out << describeRunningScene(frameWidth, frameHeight) << '\n';
    // A stream that failed to open ignores the write and stays failed, so this one test covers the
    // opening as well.
    if (!out) {
        engine::logWarning("screen inventory %s not written", file.c_str());
        return false;
    }
    return true;
}
