/*
 * Builds a node tree from a JSON designer document. readNodeGraphFromString() clears the last
 * read, registers the timelines and then has readNode() walk the tree from the root down. For each
 * node a loader from the registry makes it and applies its properties; then come placement,
 * timeline tracks, member binding, sub-file content and children. Timelines go first because a
 * track that names an unknown one is skipped. root_, owner_, manager_ and file_ describe the read
 * in progress, so a sub-file gets a reader of its own.
 */
#include "engine/designer/DesignerReader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/designer/NodeLoader.h"
#include "engine/designer/PropertySet.h"
#include "engine/designer/TimelineManager.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

// A reader whose depth_ has reached this opens no further sub-files, which stops a file that
// includes itself from recursing without end.
constexpr int kMaxSubFileDepth = 8;

// Null when the key is missing and also when the value is not an object, so callers can look
// things up without checking the type first. The pointer leads into the parsed document and is
// good only as long as that lives.
const Json* member(const Json& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string string(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->IsString() ? v->GetString() : "";
}

// A point of the given position type to points from the parent's bottom-left.
Vec2 resolvePosition(float x, float y, const std::string& type, const Size& parent) {
    // 25 percent of a parent 400 wide is x = 100.
    if (type == "percent") return Vec2(x * parent.width / 100, y * parent.height / 100);
    // The "top" types measure y downwards: y = 10 in a parent 320 high becomes 310.
    if (type == "fromTopLeft") return Vec2(x, parent.height - y);
    if (type == "fromTopRight") return Vec2(parent.width - x, parent.height - y);
    if (type == "fromBottomRight") return Vec2(parent.width - x, y);
    return Vec2(x, y);  // "points", "fromBottomLeft"
}

// An unknown type is read as plain points. "inset" takes w and h off the whole parent, not off
// each side: w = 20 in a parent 480 wide gives 460.
Size resolveSize(float w, float h, const std::string& type, const Size& parent) {
    if (type == "percent") return Size(w * parent.width / 100, h * parent.height / 100);
    if (type == "percentWidth") return Size(w * parent.width / 100, h);
    if (type == "percentHeight") return Size(w, h * parent.height / 100);
    if (type == "inset") return Size(parent.width - w, parent.height - h);
    return Size(w, h);
}

// Returns false for an unknown name and leaves the key as it was, so its default easing stays in
// force.
bool easingFromName(const std::string& name, TimelineKeyframe& key) {
    static const std::pair<const char*, EaseKind> eased[] = {
        {"in", EaseKind::In},           {"out", EaseKind::Out},           {"inOut", EaseKind::InOut},
        {"backIn", EaseKind::BackIn},   {"backOut", EaseKind::BackOut},   {"backInOut", EaseKind::BackInOut},
        {"elasticIn", EaseKind::ElasticIn}, {"elasticOut", EaseKind::ElasticOut},
        {"elasticInOut", EaseKind::ElasticInOut}, {"bounceIn", EaseKind::BounceIn},
        {"bounceOut", EaseKind::BounceOut}, {"bounceInOut", EaseKind::BounceInOut},
    };
    if (name.empty() || name == "linear") {
        key.easing = TimelineKeyframe::Easing::Linear;
        return true;
    }
    if (name == "instant") {
        key.easing = TimelineKeyframe::Easing::Instant;
        return true;
    }
    for (const auto& [n, kind] : eased) {
        if (name == n) {
            key.easing = TimelineKeyframe::Easing::Eased;
            key.ease = kind;
            // Elastic curves need a period, so they get a default one here. readTimelines() reads
            // "rate" afterwards and may replace it.
            if (kind == EaseKind::ElasticIn || kind == EaseKind::ElasticOut) key.easeParameter = 0.3f;
            if (kind == EaseKind::ElasticInOut) key.easeParameter = 0.45f;
            return true;
        }
    }
    return false;
}

// Reads count floats from an array; a single value may also stand as a bare number. Extra elements
// are ignored. On false, out may already be partly written, so callers must not use it.
bool numbers(const Json& v, float* out, unsigned count) {
    if (count == 1 && v.IsNumber()) {
        out[0] = v.GetFloat();
        return true;
    }
    if (!v.IsArray() || v.Size() < count) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = v[i].GetFloat();
    }
    return true;
}

} // namespace

DesignerReader* DesignerReader::create(LoaderRegistry* registry) {
    auto* reader = new DesignerReader(registry);
    // Nobody holds the reader but the pool, so a caller that wants it past the next drain has to
    // retain it.
    reader->autorelease();
    return reader;
}

DesignerReader::DesignerReader(LoaderRegistry* registry) {
    setRetained(registry_, registry ? registry : LoaderRegistry::create());
}

DesignerReader::~DesignerReader() {
    setRetained(manager_, static_cast<TimelineManager*>(nullptr));
    setRetained(registry_, static_cast<LoaderRegistry*>(nullptr));
}

// Forgets what belongs to one read. registry_ and depth_ stay, since they hold for the reader's
// whole life.
void DesignerReader::reset() {
    setRetained(manager_, static_cast<TimelineManager*>(nullptr));
    root_ = nullptr;
    owner_ = nullptr;
    timelineNames_.clear();
}

Node* DesignerReader::readNodeGraphFromFile(const std::string& file, Ref* owner, const Size& parentSize) {
    std::string full = FileUtils::shared().fullPathForFilename(file);
    if (full.empty()) {
        logWarning("DesignerReader: designer file %s not found", file.c_str());
        return nullptr;
    }
    auto text = FileUtils::readFile(full);
    if (!text) {
        logWarning("DesignerReader: cannot read designer file %s", full.c_str());
        return nullptr;
    }
    // The name as given, not the full path, is passed on for use in log messages.
    return readNodeGraphFromString(*text, file, owner, parentSize);
}

Node* DesignerReader::readNodeGraphFromString(const std::string& json, const std::string& what, Ref* owner,
                                              const Size& parentSize) {
    reset();
    file_ = what;
    owner_ = owner;
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError()) {
        logWarning("DesignerReader: %s is not valid JSON: %s at offset %zu", what.c_str(),
            rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return nullptr;
    }
    const Json* rootJson = member(doc, "root");
    if (!rootJson || !rootJson->IsObject()) {
        logWarning("DesignerReader: %s has no \"root\" node", what.c_str());
        return nullptr;
    }
    // Has to exist before readNode(), which sets its root node and adds tracks to it.
    setRetained(manager_, TimelineManager::create());
    std::string autoPlay;
    if (const Json* timelines = member(doc, "timelines"); timelines && timelines->IsArray()) {
        for (const Json& t : timelines->GetArray()) {
            std::string name = string(t, "name");
            if (name.empty()) {
                log("DesignerReader: %s: a timeline has no name", what.c_str());
                continue;
            }
            const Json* duration = member(t, "duration");
            // A missing or non-numeric duration counts as 0.
            manager_->addTimeline(name, duration && duration->IsNumber() ? duration->GetFloat() : 0, string(t, "next"));
            timelineNames_.push_back(name);
            const Json* play = member(t, "autoPlay");
            // If several timelines ask for it, the last one wins.
            if (play && play->IsBool() && play->GetBool()) autoPlay = name;
        }
    }
    // Both sides must be positive: a parent size of 480 by 0 is replaced as a whole by the window
    // size.
    Size size = parentSize.width > 0 && parentSize.height > 0 ? parentSize : Director::shared().getWinSize();
    Node* root = readNode(rootJson, nullptr, size);
    if (!root) {
        log("DesignerReader: %s: the root node could not be made", what.c_str());
        root_ = nullptr;
        setRetained(manager_, static_cast<TimelineManager*>(nullptr));
        return nullptr;
    }
    manager_->setRootNode(root);
    // The root holds the manager, so the manager must not retain the root as well, or neither
    // would ever be freed.
    root->setUserObject(manager_);
    if (!autoPlay.empty()) {
        manager_->setAutoPlayTimeline(autoPlay);
        // Started only now, when the whole tree is built and every track has been added.
        manager_->run(autoPlay);
    }
    return root;
}

// Any name but "owner" means the root. The result is null when no owner was passed, or while the
// root node itself is still being created.
Ref* DesignerReader::bindingTarget(const std::string& target) const {
    if (target == "owner") return owner_;
    return root_;  // "root" and the default
}

MenuHandler DesignerReader::resolveMenuHandler(const PropertySet& handler) {
    std::string name = handler.getString("name");
    if (name.empty()) return {};
    Ref* target = bindingTarget(handler.getString("target", "root"));
    // The cast gives null both for a null target and for one that cannot bind selectors; either
    // way the handler stays empty and the miss is logged.
    auto* binder = dynamic_cast<SelectorBinder*>(target);
    MenuHandler resolved = binder ? binder->bindMenuSelector(target, name) : MenuHandler();
    if (!resolved) log("DesignerReader: %s: no handler %s on the %s", file_.c_str(), name.c_str(),
                       handler.getString("target", "root").c_str());
    return resolved;
}

// Tries a cached sprite frame first and then a plain image file. Returns null, after logging, when
// neither is found.
Node* DesignerReader::makeImageNode(const PropertySet& image) {
    // Comes first because the frame asked for below may be in this atlas.
    if (image.has("atlas")) SpriteFrameCache::shared().addSpriteFramesWithFile(image.getString("atlas"));
    std::string frame = image.getString("frame");
    std::string file = image.getString("file");
    // "normal" counts only when neither "frame" nor "file" is given.
    if (frame.empty() && file.empty()) frame = image.getString("normal");
    Sprite* sprite = nullptr;
    if (!frame.empty()) {
        if (SpriteFrameCache::shared().hasSpriteFrame(frame)) sprite = Sprite::createWithSpriteFrameName(frame);
        else file = frame;  // a plain image named like a frame
    }
    if (!sprite && !file.empty()) {
        if (Texture2D* texture = TextureCache::shared().addImage(file)) sprite = Sprite::createWithTexture(texture);
    }
    if (!sprite) log("DesignerReader: %s: image %s not found", file_.c_str(), (frame.empty() ? file : frame).c_str());
    // A tint lets a pressed or disabled state reuse the normal art.
    else if (image.has("color")) sprite->setColor(image.getColor3("color"));
    return sprite;
}

// Makes one node with everything below it and returns it without adding it to parent; the caller
// does that. Null means that the entry is not an object, that no loader fits or that the loader
// made nothing, and then its children are not read either.
Node* DesignerReader::readNode(const void* jsonPtr, Node* parent, const Size& parentSize) {
    const Json& json = *static_cast<const Json*>(jsonPtr);
    if (!json.IsObject()) {
        log("DesignerReader: %s: a node entry is not an object", file_.c_str());
        return nullptr;
    }
    std::string className = string(json, "class");
    std::string base = string(json, "base");
    // With class "Hero" and base "Sprite", the loader for Hero is tried first and the one for
    // Sprite stands in. Without a base the class name serves as base, and with neither the kind is
    // "Node".
    if (base.empty()) base = className.empty() ? "Node" : className;
    NodeLoader* loader = className.empty() ? nullptr : registry_->getLoader(className);
    if (!loader) {
        loader = registry_->getLoader(base);
        if (!className.empty() && className != base)
            log("DesignerReader: %s: no loader for class %s, reading it as %s", file_.c_str(), className.c_str(),
                base.c_str());
    }
    if (!loader) {
        log("DesignerReader: %s: unknown node kind %s", file_.c_str(), base.c_str());
        return nullptr;
    }
    Node* node = loader->createNode(parent, *this);
    if (!node) {
        log("DesignerReader: %s: the loader of %s made no node", file_.c_str(), base.c_str());
        return nullptr;
    }
    if (!root_) {
        // Parents are made before their children, so the first node made is the root. It is set
        // this early because the root's own handlers and members may be bound to it.
        root_ = node;
        // Known before any track is added, so the manager never retains its owner.
        manager_->setRootNode(node);
    }
    PropertySet entry(&json);

    std::string memberName;
    std::string memberTarget = "root";
    if (PropertySet m = entry.getObject("member"); m.valid()) {
        memberName = m.getString("name");
        memberTarget = m.getString("target", "root");
    }
    // Named early so that messages from readTimelines() can tell which node they mean.
    if (!memberName.empty()) node->setName(memberName);
    if (entry.has("tag")) node->setTag(entry.getInt("tag"));

    // Done before the children are read, because their percentages refer to this size: a child 50
    // percent wide in a node 200 wide gets 100.
    if (PropertySet s = entry.getObject("size"); s.valid())
        node->setContentSize(resolveSize(s.getFloat("w"), s.getFloat("h"), s.getString("type", "points"), parentSize));
    // A loader may return a node of another kind than its properties are meant for. Those are then
    // left out, but the fields common to all nodes still apply.
    bool kindMatches = loader->acceptsNode(node);
    if (!kindMatches)
        log("DesignerReader: %s: the node made for %s is not a %s", file_.c_str(),
            (className.empty() ? base : className).c_str(), loader->kindName());
    else
        loader->applyProperties(node, entry.getObject("properties"), *this);

    // The common fields follow the loader's properties, so where both set the same thing the value
    // here wins.
    if (entry.has("anchor")) node->setAnchorPoint(entry.getVec2("anchor"));
    std::string positionType = "points";
    if (PropertySet p = entry.getObject("position"); p.valid()) {
        // Remembered because position keyframes are written in the same type as the node's own
        // position.
        positionType = p.getString("type", "points");
        node->setPosition(resolvePosition(p.getFloat("x"), p.getFloat("y"), positionType, parentSize));
    }
    // Either one number for both axes or a pair such as [2, 1]. Anything else leaves the scale
    // alone.
    if (const Json* scale = member(json, "scale")) {
        float xy[2];
        if (scale->IsNumber()) node->setScale(scale->GetFloat());
        else if (numbers(*scale, xy, 2)) {
            node->setScaleX(xy[0]);
            node->setScaleY(xy[1]);
        }
    }
    if (entry.has("rotation")) node->setRotation(entry.getFloat("rotation"));
    if (entry.has("color")) node->setColor(entry.getColor3("color"));
    // Clamped before the cast, since 300 would otherwise wrap to 44.
    if (entry.has("opacity")) node->setOpacity(static_cast<std::uint8_t>(std::clamp(entry.getInt("opacity"), 0, 255)));
    if (entry.has("visible")) node->setVisible(entry.getBool("visible", true));

    // Comes after the fields above, so the node has its resting values when recordBaseValue() is
    // called for it.
    readTimelines(&json, node, parentSize, Vec2(), positionType);

    if (!memberName.empty()) {
        Ref* target = bindingTarget(memberTarget);
        // A target that is null or takes no members is passed over without a message.
        if (auto* binder = dynamic_cast<MemberBinder*>(target)) binder->bindMember(target, memberName, node);
    }

    if (dynamic_cast<SubFileLoader*>(loader)) {
        std::string file = entry.getObject("properties").getString("file");
        if (depth_ >= kMaxSubFileDepth) {
            log("DesignerReader: %s: sub-files nest too deep at %s", file_.c_str(), file.c_str());
        } else if (file.empty()) {
            log("DesignerReader: %s: a sub-file node names no file", file_.c_str());
        } else {
            // The sub-file shares the registry and the owner but has its own root and manager. A
            // "root" target inside it therefore means the sub-file's root, not this document's.
            DesignerReader* sub = DesignerReader::create(registry_);
            sub->depth_ = depth_ + 1;
            // The content is laid out against this node's size; if either side is 0, the window
            // size is used instead.
            if (Node* content = sub->readNodeGraphFromFile(file, owner_, node->getContentSize())) node->addChild(content);
        }
    }

    if (const Json* children = member(json, "children"); children && children->IsArray()) {
        // The loader may choose another node to hold the children, and their positions and sizes
        // are then worked out against that one.
        Node* holder = loader->childParent(node);
        for (const Json& childJson : children->GetArray()) {
            Node* child = readNode(&childJson, holder, holder->getContentSize());
            // A child that cannot be made is dropped alone; its siblings are still read.
            if (!child) continue;
            const Json* depth = member(childJson, "depth");
            // A missing or non-integer depth counts as 0.
            holder->addChild(child, depth && depth->IsInt() ? depth->GetInt() : 0);
        }
    }

    // Called once the children are in place, so inner nodes hear of it before outer ones. The node
    // has not been added to its own parent yet, and no timeline of this document is running.
    if (auto* listener = dynamic_cast<NodeLoadedListener*>(node)) listener->onNodeLoaded(node, loader);
    return node;
}

// Reads the node's "timelines" object, which maps a timeline name to properties and each property
// to a list of keyframes. A bad entry is skipped at its own level: one keyframe, one track or one
// timeline, while the rest still load.
void DesignerReader::readTimelines(const void* nodeJson, Node* node, const Size& parentSize, Vec2,
                                   const std::string& positionType) {
    const Json* timelines = member(*static_cast<const Json*>(nodeJson), "timelines");
    if (!timelines || !timelines->IsObject()) return;
    static const std::pair<const char*, TimelineProperty> kProperties[] = {
        {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
        {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
        {"color", TimelineProperty::Color},       {"visible", TimelineProperty::Visible},
        {"frame", TimelineProperty::SpriteFrame},
    };
    for (auto& timeline : timelines->GetObject()) {
        std::string name = timeline.name.GetString();
        // Only timelines declared at the top of the document can take tracks.
        if (!manager_->hasTimeline(name)) {
            log("DesignerReader: %s: node %s animates unknown timeline %s", file_.c_str(), node->getName().c_str(),
                name.c_str());
            continue;
        }
        if (!timeline.value.IsObject()) continue;
        for (auto& track : timeline.value.GetObject()) {
            std::string propertyName = track.name.GetString();
            const TimelineProperty* property = nullptr;
            for (const auto& [n, p] : kProperties)
                if (propertyName == n) property = &p;
            if (!property || !track.value.IsArray()) {
                log("DesignerReader: %s: timeline %s: cannot animate %s", file_.c_str(), name.c_str(),
                    propertyName.c_str());
                continue;
            }
            std::vector<TimelineKeyframe> keys;
            for (const Json& k : track.value.GetArray()) {
                TimelineKeyframe key;
                const Json* time = member(k, "time");
                const Json* value = member(k, "value");
                if (!time || !time->IsNumber() || !value) {
                    log("DesignerReader: %s: timeline %s: a %s keyframe needs time and value", file_.c_str(),
                        name.c_str(), propertyName.c_str());
                    continue;
                }
                key.time = time->GetFloat();
                // An unknown easing is logged, but the keyframe is kept.
                if (!easingFromName(string(k, "easing"), key))
                    log("DesignerReader: %s: unknown easing %s", file_.c_str(), string(k, "easing").c_str());
                // Read after the easing so that it overrides the elastic default: "elasticOut"
                // with a rate of 0.5 ends up with 0.5, not 0.3.
                if (const Json* rate = member(k, "rate"); rate && rate->IsNumber()) key.easeParameter = rate->GetFloat();
                bool ok = true;
                switch (*property) {
                case TimelineProperty::Position: {
                    float xy[2];
                    ok = numbers(*value, xy, 2);
                    if (ok) {
                        // Turned into points once, at load time: 50, 50 in percent of a 480 by 320
                        // parent is stored as 240, 160. A later change of the parent's size does
                        // not move it.
                        Vec2 p = resolvePosition(xy[0], xy[1], positionType, parentSize);
                        key.values[0] = p.x;
                        key.values[1] = p.y;
                    }
                    break;
                }
                case TimelineProperty::Scale:
                    // A single number scales both axes alike.
                    if (value->IsNumber()) key.values[0] = key.values[1] = value->GetFloat();
                    else ok = numbers(*value, key.values, 2);
                    break;
                case TimelineProperty::Rotation:
                case TimelineProperty::Opacity: ok = numbers(*value, key.values, 1); break;
                case TimelineProperty::Color: ok = numbers(*value, key.values, 3); break;
                case TimelineProperty::Visible:
                    ok = value->IsBool();
                    if (ok) key.flag = value->GetBool();
                    // There is nothing between shown and hidden, so any easing given in the file
                    // is overruled.
                    key.easing = TimelineKeyframe::Easing::Instant;
                    break;
                case TimelineProperty::SpriteFrame:
                    ok = value->IsString();
                    if (ok) {
                        // The frame has to be in the cache by now, for instance from an atlas that
                        // this node or an earlier one loaded. Unlike makeImageNode(), this does
                        // not fall back to an image file; a null frame drops the keyframe.
                        key.frame = SpriteFrameCache::shared().getSpriteFrameByName(value->GetString());
                        ok = key.frame != nullptr;
                    }
                    key.easing = TimelineKeyframe::Easing::Instant;
                    break;
                }
                if (!ok) {
                    log("DesignerReader: %s: timeline %s: bad %s value", file_.c_str(), name.c_str(),
                        propertyName.c_str());
                    continue;
                }
                keys.push_back(key);
            }
            // With no usable keyframe the property is left unanimated and no base value is
            // recorded.
            if (keys.empty()) continue;
            manager_->recordBaseValue(node, *property);
            // The keyframes are passed on in file order; they are not sorted here.
            manager_->addTrack(name, node, *property, std::move(keys));
        }
    }
}

} // namespace engine
