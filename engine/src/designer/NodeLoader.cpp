/*
 * Turns entries of a designer file into scene nodes, with one loader class for each supported node
 * type. A loader makes a bare node in createNode, tells through acceptsNode whether an existing
 * node is of a type it can handle, and copies the entry's values onto the node in applyProperties.
 * Those setters cast without checking, so the node must already satisfy acceptsNode. Problems with
 * images or fonts are logged with the current file name and the remaining properties are still
 * applied. LoaderRegistry maps class names to loaders and owns one reference for each entry.
 */
#include "engine/designer/NodeLoader.h"

#include "engine/core/Log.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

namespace engine {

namespace {

// Works for loader classes whose constructor is protected, because the local derived struct may
// call it where this function could not. The result is autoreleased, so whoever wants to keep it
// must retain it, as registerLoader does.
template <class L>
L* make() {
    struct Made : L {};
    auto* loader = new Made();
    loader->autorelease();
    return loader;
}

// Matches the exact lower-case names; an empty or unknown name, such as "Left", gives the caller's
// fallback. The two label loaders rely on this for different defaults: Left for bitmap fonts,
// Center for system fonts.
TextHAlignment hAlign(const std::string& name, TextHAlignment fallback) {
    if (name == "left") return TextHAlignment::Left;
    if (name == "center") return TextHAlignment::Center;
    if (name == "right") return TextHAlignment::Right;
    return fallback;
}

// Same matching rule as hAlign, with the middle position also spelled "center".
TextVAlignment vAlign(const std::string& name, TextVAlignment fallback) {
    if (name == "top") return TextVAlignment::Top;
    if (name == "center") return TextVAlignment::Center;
    if (name == "bottom") return TextVAlignment::Bottom;
    return fallback;
}

// Converts byte channels to the 0..1 range the particle colours use: [255, 128, 0] becomes about
// (1, 0.502, 0, 1), since getColor4 fills in a missing alpha with 255. The fallback is used only
// when the key is absent.
Color4F color4F(const PropertySet& p, const char* key, const Color4F& fallback) {
    if (!p.has(key)) return fallback;
    Color4B c = p.getColor4(key);
    return Color4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

} // namespace

// Plain node.
NodeLoader* NodeLoader::loader() { return make<NodeLoader>(); }
// The parent and reader arguments are for loaders that need them; a plain node depends on neither.
Node* NodeLoader::createNode(Node*, DesignerReader&) { return Node::create(); }
// The loosest check of the group: every node except null will do, because applyProperties below
// touches nothing on it.
bool NodeLoader::acceptsNode(Node* node) const { return node != nullptr; }
// Deliberately empty, so loaders without extra properties of their own can inherit it.
void NodeLoader::applyProperties(Node*, const PropertySet&, DesignerReader&) {}

// Layers.
LayerLoader* LayerLoader::loader() { return make<LayerLoader>(); }
Node* LayerLoader::createNode(Node*, DesignerReader&) { return Layer::create(); }
// A subclass of Layer passes too. Null is refused without a separate test, since dynamic_cast of
// null gives null; the other cast-based checks below work the same way.
bool LayerLoader::acceptsNode(Node* node) const { return dynamic_cast<Layer*>(node) != nullptr; }

LayerColorLoader* LayerColorLoader::loader() { return make<LayerColorLoader>(); }
// Starts as opaque black; this loader's code here reads no colour from the entry.
Node* LayerColorLoader::createNode(Node*, DesignerReader&) { return LayerColor::create(Color4B{0, 0, 0, 255}); }
bool LayerColorLoader::acceptsNode(Node* node) const { return dynamic_cast<LayerColor*>(node) != nullptr; }

// Sprite: "frame" (sprite-frame cache name, after loading "atlas" if given) or "file".
SpriteLoader* SpriteLoader::loader() { return make<SpriteLoader>(); }
Node* SpriteLoader::createNode(Node*, DesignerReader&) { return Sprite::create(); }
bool SpriteLoader::acceptsNode(Node* node) const { return dynamic_cast<Sprite*>(node) != nullptr; }
// Precondition: node has passed acceptsNode, since the static_cast below does no check of its own.
// Picture first, then flips and blending.
void SpriteLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* sprite = static_cast<Sprite*>(node);
    // The atlas must be loaded before the lookup below, or a frame that exists only in that atlas
    // would not be found in the cache.
    if (p.has("atlas")) SpriteFrameCache::shared().addSpriteFramesWithFile(p.getString("atlas"));
    // "frame" wins over "file" when both are given, even if the frame turns out to be missing: the
    // else branch is tied to the key, not to the outcome.
    if (p.has("frame")) {
        if (!sprite->setSpriteFrame(p.getString("frame")))
            log("DesignerReader: %s: sprite frame %s not found", reader.getCurrentFile().c_str(),
                p.getString("frame").c_str());
    } else if (p.has("file")) {
        // A failed load leaves the sprite with the texture it had and only writes a log line.
        if (Texture2D* texture = TextureCache::shared().addImage(p.getString("file"))) sprite->setTexture(texture);
        else log("DesignerReader: %s: image %s not found", reader.getCurrentFile().c_str(), p.getString("file").c_str());
    }
    // The flips are written even when the keys are absent, so applying an entry to an existing
    // sprite resets them to false. Blending differs: anything but "additive" leaves the current
    // function alone.
    sprite->setFlipX(p.getBool("flipX", false));
    sprite->setFlipY(p.getBool("flipY", false));
    if (p.getString("blend") == "additive") sprite->setBlendFunc(BlendFunc{1, 1});
}

// Bitmap-font label: "font" (.fnt), "text", "alignment".
LabelBMFontLoader* LabelBMFontLoader::loader() { return make<LabelBMFontLoader>(); }
Node* LabelBMFontLoader::createNode(Node*, DesignerReader&) { return LabelBMFont::create(); }
bool LabelBMFontLoader::acceptsNode(Node* node) const { return dynamic_cast<LabelBMFont*>(node) != nullptr; }
void LabelBMFontLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* label = static_cast<LabelBMFont*>(node);
    label->setAlignment(hAlign(p.getString("alignment"), TextHAlignment::Left));
    // A font that cannot be loaded is reported, but the text is still set afterwards. Without a
    // "font" key the label keeps the font it was created with.
    if (p.has("font") && !label->setFntFile(p.getString("font")))
        log("DesignerReader: %s: bitmap font %s cannot be loaded", reader.getCurrentFile().c_str(),
            p.getString("font").c_str());
    label->setString(p.getString("text"));
}

// System-font label: "font", "fontSize", "text", "dimensions", "hAlign", "vAlign".
LabelTTFLoader* LabelTTFLoader::loader() { return make<LabelTTFLoader>(); }
Node* LabelTTFLoader::createNode(Node*, DesignerReader&) { return LabelTTF::create(); }
bool LabelTTFLoader::acceptsNode(Node* node) const { return dynamic_cast<LabelTTF*>(node) != nullptr; }
// Fills in the label by way of a temporary one. The node passed in cannot be swapped for the new
// label, as this method returns nothing and the caller goes on using its own pointer, so the
// values are copied across instead.
void LabelTTFLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader&) {
    auto* label = static_cast<LabelTTF*>(node);
    // Saved here and restored at the end, so that an anchor or colour already on the node survives
    // the setters in between.
    Vec2 anchor = label->getAnchorPoint();
    Color3B color = label->getColor();
    // Built in one go so the text is rasterised once.
    LabelTTF* made = LabelTTF::create(p.getString("text"), p.getString("font", LabelTTF::kDefaultFont), p.getFloat("fontSize", 12),
                                      p.getSize("dimensions"), hAlign(p.getString("hAlign"), TextHAlignment::Center),
                                      vAlign(p.getString("vAlign"), TextVAlignment::Top));
    // From here on the temporary label is only a source of values: font, size, box and alignments
    // come from it with the defaults already filled in, and the text follows last.
    label->setFontName(made->getFontName());
    label->setFontSize(made->getFontSize());
    label->setDimensions(made->getDimensions());
    label->setHorizontalAlignment(made->getHorizontalAlignment());
    label->setVerticalAlignment(made->getVerticalAlignment());
    label->setString(made->getString());
    label->setAnchorPoint(anchor);
    label->setColor(color);
}

// Menu: "enabled", "touchPriority".
MenuLoader* MenuLoader::loader() { return make<MenuLoader>(); }
Node* MenuLoader::createNode(Node*, DesignerReader&) { return Menu::create(); }
bool MenuLoader::acceptsNode(Node* node) const { return dynamic_cast<Menu*>(node) != nullptr; }
void MenuLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader&) {
    auto* menu = static_cast<Menu*>(node);
    menu->setEnabled(p.getBool("enabled", true));
    // Set only when the entry names it, so the menu otherwise keeps its own priority; "enabled",
    // in contrast, is reset to true when absent.
    if (p.has("touchPriority")) menu->setTouchPriority(p.getInt("touchPriority"));
}

// Image menu item: "normal", "selected", "disabled" (each {"frame"} or {"file"}
// or a name), "enabled", "handler" {"name", "target"}.
MenuItemImageLoader* MenuItemImageLoader::loader() { return make<MenuItemImageLoader>(); }
Node* MenuItemImageLoader::createNode(Node*, DesignerReader&) { return MenuItemImage::create(); }
bool MenuItemImageLoader::acceptsNode(Node* node) const { return dynamic_cast<MenuItemImage*>(node) != nullptr; }
// Images come first, then the size, the enabled state and finally the handler. A state whose image
// is not given as an object is left as it is for "selected" and "disabled".
void MenuItemImageLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* item = static_cast<MenuItemImage*>(node);
    // Remembered before the image setters run, because the size on the node may have come from the
    // entry and is needed again below.
    Size explicitSize = item->getContentSize();
    if (p.has("normal")) item->setNormalImage(reader.makeImageNode(p.getObject("normal").valid() ? p.getObject("normal") : p));
    if (p.isObject("selected")) item->setSelectedImage(reader.makeImageNode(p.getObject("selected")));
    if (p.isObject("disabled")) item->setDisabledImage(reader.makeImageNode(p.getObject("disabled")));
    // An item without a normal image has no picture to take its size from, so it gets back the
    // size it had on entry. With an image, the size left by the setters stands.
    if (!item->getNormalImage()) item->setContentSize(explicitSize);
    item->setEnabled(p.getBool("enabled", true));
    // The handler's name is stored on the item as well as the resolved callback. The whole object
    // goes to the reader, because "target" is needed along with "name" to resolve it.
    if (p.isObject("handler")) {
        item->setHandlerName(p.getObject("handler").getString("name"));
        item->setHandler(reader.resolveMenuHandler(p.getObject("handler")));
    }
}

// Progress bar: "sprite" {"frame"|"file"}, "midpoint", "barChangeRate", "percentage".
ProgressTimerLoader* ProgressTimerLoader::loader() { return make<ProgressTimerLoader>(); }
// Starts without a sprite; applyProperties supplies one when the entry has a "sprite" object.
Node* ProgressTimerLoader::createNode(Node*, DesignerReader&) { return ProgressTimer::create(nullptr); }
bool ProgressTimerLoader::acceptsNode(Node* node) const { return dynamic_cast<ProgressTimer*>(node) != nullptr; }
void ProgressTimerLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* bar = static_cast<ProgressTimer*>(node);
    if (p.isObject("sprite")) {
        // makeImageNode returns a general node, so the result is used only if it really is a
        // Sprite. Otherwise the bar keeps what it had, and the values below are still applied.
        if (auto* sprite = dynamic_cast<Sprite*>(reader.makeImageNode(p.getObject("sprite")))) bar->setSprite(sprite);
    }
    // The defaults place the midpoint at the left edge, half way up, and let the bar change along
    // x only. Together with a percentage of 100 this gives a full horizontal bar.
    bar->setMidpoint(p.getVec2("midpoint", Vec2(0, 0.5f)));
    bar->setBarChangeRate(p.getVec2("barChangeRate", Vec2(1, 0)));
    bar->setPercentage(p.getFloat("percentage", 100));
}

// Scroll view: "direction" (horizontal|vertical|both), "bounce", "clip" (draw
// only inside the view, true), "containerSize" {w, h}; the entry's children go
// into the container.
ScrollViewLoader* ScrollViewLoader::loader() { return make<ScrollViewLoader>(); }
Node* ScrollViewLoader::createNode(Node*, DesignerReader&) { return ScrollView::create(); }
bool ScrollViewLoader::acceptsNode(Node* node) const { return dynamic_cast<ScrollView*>(node) != nullptr; }
void ScrollViewLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader&) {
    auto* view = static_cast<ScrollView*>(node);
    // Any text other than "horizontal" or "vertical", including a misspelt one, ends up as Both.
    std::string direction = p.getString("direction", "both");
    view->setDirection(direction == "horizontal" ? ScrollView::Direction::Horizontal
                       : direction == "vertical" ? ScrollView::Direction::Vertical
                                                 : ScrollView::Direction::Both);
    view->setBounceable(p.getBool("bounce", true));
    view->setClippingToBounds(p.getBool("clip", true));
    // Without "containerSize" the container becomes as large as the view. The view size is read at
    // this moment, so it has to be set before this method runs; a later change is not carried over
    // here.
    if (view->getContainer()) view->getContainer()->setContentSize(p.getSize("containerSize", view->getViewSize()));
}
// Names the node that an entry's children should be added to. For a scroll view this is the
// container, so that they move with its content; if there is no container, or the node is of
// another type, the node itself is returned and the children still have a parent.
Node* ScrollViewLoader::childParent(Node* node) {
    auto* view = dynamic_cast<ScrollView*>(node);
    return view && view->getContainer() ? view->getContainer() : node;
}

// Edit box: "background" {"frame"|"file"}, "capInsets" [x,y,w,h], "font",
// "fontSize", "fontColor", "placeholder", "placeholderFont",
// "placeholderFontSize", "placeholderColor", "maxLength", "returnType", "text".
EditBoxLoader* EditBoxLoader::loader() { return make<EditBoxLoader>(); }
// The 100 by 30 size is only a starting value for a box whose entry gives no other.
Node* EditBoxLoader::createNode(Node*, DesignerReader&) { return EditBox::create(Size(100, 30)); }
bool EditBoxLoader::acceptsNode(Node* node) const { return dynamic_cast<EditBox*>(node) != nullptr; }
// Works from the background to the fonts and colours, then the input settings, and sets the text
// last. Apart from background and text, a missing key resets the property to the default given
// here.
void EditBoxLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* box = static_cast<EditBox*>(node);
    if (p.isObject("background")) {
        PropertySet bg = p.getObject("background");
        // The insets belong to the edit box entry, next to "background", not inside that object.
        Rect insets = p.getRect("capInsets");
        Scale9Sprite* background = nullptr;
        // "frame" is tried before "file". If neither key exists, or the sprite cannot be made, the
        // pointer stays null, the box keeps its present background and the problem is logged.
        if (bg.has("frame")) background = Scale9Sprite::createWithSpriteFrameName(bg.getString("frame"), insets);
        else if (bg.has("file")) background = Scale9Sprite::create(bg.getString("file"), insets);
        if (background) box->setBackground(background);
        else log("DesignerReader: %s: edit box background not found", reader.getCurrentFile().c_str());
        box->setContentSize(box->getContentSize());
    }
    box->setFont(p.getString("font", LabelTTF::kDefaultFont), p.getFloat("fontSize", 14));
    // The placeholder falls back in two stages: its own key, then the one for the main text, then
    // the default. With only "fontSize" 20 in the entry both texts get 20; with neither size both
    // get 14.
    box->setPlaceholderFont(p.getString("placeholderFont", p.getString("font", LabelTTF::kDefaultFont)),
                            p.getFloat("placeholderFontSize", p.getFloat("fontSize", 14)));
    box->setFontColor(p.getColor3("fontColor", Color3B{255, 255, 255}));
    box->setPlaceholderFontColor(p.getColor3("placeholderColor", Color3B{160, 160, 160}));
    box->setPlaceHolder(p.getString("placeholder"));
    box->setMaxLength(p.getInt("maxLength", 0));
    // Unknown names fall through the chain to Default rather than failing.
    std::string ret = p.getString("returnType", "default");
    box->setReturnType(ret == "done"     ? EditBox::ReturnType::Done
                       : ret == "send"   ? EditBox::ReturnType::Send
                       : ret == "search" ? EditBox::ReturnType::Search
                       : ret == "go"     ? EditBox::ReturnType::Go
                                         : EditBox::ReturnType::Default);
    // Handled like the return type, with SingleLine as the result for a missing or unknown mode.
    std::string mode = p.getString("inputMode", "singleLine");
    box->setInputMode(mode == "email" ? EditBox::InputMode::EmailAddress
                      : mode == "numeric" ? EditBox::InputMode::Numeric
                      : mode == "any"     ? EditBox::InputMode::Any
                                          : EditBox::InputMode::SingleLine);
    // Comes last so that the font, length and input mode are already in place. Without the key the
    // box keeps its text.
    if (p.has("text")) box->setText(p.getString("text"));
}

// Particle system: the emitter fields by name (see docs/formats.md).
ParticleSystemLoader* ParticleSystemLoader::loader() { return make<ParticleSystemLoader>(); }
Node* ParticleSystemLoader::createNode(Node*, DesignerReader&) { return ParticleSystem::create(); }
bool ParticleSystemLoader::acceptsNode(Node* node) const { return dynamic_cast<ParticleSystem*>(node) != nullptr; }
// For most fields the fallback is the value already on the emitter, so an entry needs to list only
// what differs. Position type and the two flags near the end go to fixed defaults instead.
void ParticleSystemLoader::applyProperties(Node* node, const PropertySet& p, DesignerReader& reader) {
    auto* ps = static_cast<ParticleSystem*>(node);
    // Must come before the emission rate, whose default is worked out from the particle count read
    // back from the emitter.
    ps->setTotalParticles(p.getInt("totalParticles", ps->getTotalParticles()));
    ps->duration = p.getFloat("duration", ps->duration);
    // By default the rate is the count divided by the life: 100 particles living 2 give 50. The
    // life is taken from the entry because ps->life is not updated until the next statement, and
    // the lower bound of 0.001 prevents a division by zero.
    ps->emissionRate = p.getFloat("emissionRate", ps->getTotalParticles() / std::max(0.001f, p.getFloat("life", ps->life)));
    ps->life = p.getFloat("life", ps->life);
    ps->lifeVar = p.getFloat("lifeVar", ps->lifeVar);
    ps->speed = p.getFloat("speed", ps->speed);
    ps->speedVar = p.getFloat("speedVar", ps->speedVar);
    ps->angle = p.getFloat("angle", ps->angle);
    ps->angleVar = p.getFloat("angleVar", ps->angleVar);
    ps->gravity = p.getVec2("gravity", ps->gravity);
    ps->posVar = p.getVec2("posVar", ps->posVar);
    ps->startSize = p.getFloat("startSize", ps->startSize);
    ps->startSizeVar = p.getFloat("startSizeVar", ps->startSizeVar);
    ps->endSize = p.getFloat("endSize", ps->endSize);
    ps->endSizeVar = p.getFloat("endSizeVar", ps->endSizeVar);
    // Read as byte colours and scaled by color4F; the variations below use the same 0 to 255
    // notation in the file.
    ps->startColor = color4F(p, "startColor", ps->startColor);
    ps->startColorVar = color4F(p, "startColorVar", ps->startColorVar);
    ps->endColor = color4F(p, "endColor", ps->endColor);
    ps->endColorVar = color4F(p, "endColorVar", ps->endColorVar);
    ps->startSpin = p.getFloat("startSpin", ps->startSpin);
    ps->startSpinVar = p.getFloat("startSpinVar", ps->startSpinVar);
    ps->endSpin = p.getFloat("endSpin", ps->endSpin);
    ps->endSpinVar = p.getFloat("endSpinVar", ps->endSpinVar);
    // An unrecognised name counts as "free".
    std::string type = p.getString("positionType", "free");
    ps->positionType = type == "grouped"    ? ParticleSystem::PositionType::Grouped
                       : type == "relative" ? ParticleSystem::PositionType::Relative
                                            : ParticleSystem::PositionType::Free;
    // These two do not keep the emitter's current value: leaving the key out switches the
    // behaviour off.
    ps->blendAdditive = p.getBool("blendAdditive", false);
    ps->autoRemoveOnFinish = p.getBool("autoRemove", false);
    if (p.has("texture")) {
        // On failure the emitter keeps its previous texture, and only the log shows it.
        if (Texture2D* texture = TextureCache::shared().addImage(p.getString("texture"))) ps->setTexture(texture);
        else log("DesignerReader: %s: particle texture %s not found", reader.getCurrentFile().c_str(),
                 p.getString("texture").c_str());
    }
}

// Sub-file: "file".
SubFileLoader* SubFileLoader::loader() { return make<SubFileLoader>(); }
Node* SubFileLoader::createNode(Node*, DesignerReader&) {
    return Node::create();  // the reader fills it from the sub-file
}

// Registry.
LoaderRegistry* LoaderRegistry::create() {
    // The strings below are the keys that getLoader searches for, so changing one breaks the
    // lookup for files that use it. The map's own references keep the loaders alive once their
    // autorelease has taken effect.
    auto* registry = new LoaderRegistry();
    registry->registerLoader("Node", NodeLoader::loader());
    registry->registerLoader("Layer", LayerLoader::loader());
    registry->registerLoader("LayerColor", LayerColorLoader::loader());
    registry->registerLoader("Sprite", SpriteLoader::loader());
    registry->registerLoader("LabelBMFont", LabelBMFontLoader::loader());
    registry->registerLoader("LabelTTF", LabelTTFLoader::loader());
    registry->registerLoader("Menu", MenuLoader::loader());
    registry->registerLoader("MenuItemImage", MenuItemImageLoader::loader());
    registry->registerLoader("ProgressTimer", ProgressTimerLoader::loader());
    registry->registerLoader("ScrollView", ScrollViewLoader::loader());
    registry->registerLoader("EditBox", EditBoxLoader::loader());
    registry->registerLoader("ParticleSystem", ParticleSystemLoader::loader());
    registry->registerLoader("SubFile", SubFileLoader::loader());
    // Callers receive the registry without owning it and must retain it to keep it beyond the
    // current autorelease pool.
    registry->autorelease();
    return registry;
}

// Gives back the one reference per entry taken in registerLoader. A loader registered under two
// names was retained twice and is released twice.
LoaderRegistry::~LoaderRegistry() {
    for (auto& [name, loader] : loaders_) loader->release();
}

// Adds a loader or replaces the one under the same name; null is ignored and leaves an existing
// entry in place.
void LoaderRegistry::registerLoader(const std::string& className, NodeLoader* loader) {
    if (!loader) return;
    // Retain has to precede the release below. If the same loader is registered again and the map
    // holds its last reference, the count goes 1, 2, 1; in the reverse order it would reach 0 and
    // the loader would be destroyed before being stored.
    loader->retain();
    auto it = loaders_.find(className);
    if (it != loaders_.end()) it->second->release();
    loaders_[className] = loader;
}

// Drops the map's reference along with the entry, which may destroy the loader. An unknown name
// does nothing.
void LoaderRegistry::unregisterLoader(const std::string& className) {
    auto it = loaders_.find(className);
    if (it == loaders_.end()) return;
    it->second->release();
    loaders_.erase(it);
}

// The pointer is borrowed: it stays valid while the entry exists, so a caller that keeps it longer
// must retain it. An unknown name gives nullptr.
NodeLoader* LoaderRegistry::getLoader(const std::string& className) const {
    auto it = loaders_.find(className);
    return it == loaders_.end() ? nullptr : it->second;
}

} // namespace engine
