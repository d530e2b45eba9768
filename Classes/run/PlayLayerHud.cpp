/*
 * Builds the driving screen's nodes from designer files and does the work that depends on their
 * concrete kinds. Named nodes reach PlayLayer's fields through one table, shared by bind, assign,
 * member and releaseMembers; a filled slot holds one retain, which releaseMembers gives back.
 * makeHealthBar and placeRecordAndGhost read those fields, so the nodes must be in place before
 * either runs. The small helpers at the end cast the Node they are given and do nothing when it is
 * null or of another kind.
 */
#include "run/PlayLayerHud.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "shell/GameState.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/InfiniteParallaxLayerLoader.h"
#include "run/PlayLayer.h"
#include "run/PlayLayerLoader.h"
#include "shell/StoredSettings.h"
#include "progress/DBUtil.h"
#include "progress/Record.h"
#include "bridges/NotificationX.h"
#include "engine/core/Log.h"
#include "engine/designer/DesignerReader.h"
#include "engine/designer/LoaderRegistry.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"

using engine::Node;

namespace {
constexpr float kMetersToMiles = 0.000621371f;
constexpr float kRoadScale = 10.0f;
} // namespace

// Ties a designer name to a PlayLayer field and the kind bind accepts for it. A field listed here
// is retained by assign and released by releaseMembers; healthBar_ and ghostSmoke_ are not listed,
// so they stay borrowed pointers whose nodes are kept by their parents.
const std::vector<PlayLayerHud::MemberSlot>& PlayLayerHud::members() {
    using K = Kind;
    static const std::vector<MemberSlot> kMembers = {
        {"coinParticles", &PlayLayer::coinParticles_, K::Particles},
        {"backgroundLayer", &PlayLayer::backgroundLayer_, K::Layer},
        {"playLayer", &PlayLayer::playLayer_, K::Layer},
        {"controlLayer", &PlayLayer::controlLayer_, K::Layer},
        {"hudLayer", &PlayLayer::hudLayer_, K::Layer},
        {"decelBtn", &PlayLayer::decelBtn_, K::Sprite},
        {"accelBtn", &PlayLayer::accelBtn_, K::Sprite},
        {"doublerBtn", &PlayLayer::doublerBtn_, K::Sprite},
        {"wrenchBtn", &PlayLayer::wrenchBtn_, K::Sprite},
        {"nitrousBtn", &PlayLayer::nitrousBtn_, K::Sprite},
        {"sirenSprite", &PlayLayer::sirenSprite_, K::Sprite},
        {"healthBack", &PlayLayer::healthBack_, K::Sprite},
        {"healthLabel", &PlayLayer::healthLabel_, K::Label},
        {"wrenchLabel", &PlayLayer::wrenchLabel_, K::Label},
        {"nitrousLabel", &PlayLayer::nitrousLabel_, K::Label},
        {"doublerLabel", &PlayLayer::doublerLabel_, K::Label},
        {"ghostTruck", &PlayLayer::ghostTruck_, K::Sprite},
        {"recordFlag", &PlayLayer::recordFlag_, K::Sprite},
        {"moneyLabel", &PlayLayer::moneyLabel_, K::Label},
        {"distanceLabel", &PlayLayer::distanceLabel_, K::Label},
    };
    return kMembers;
}

// A null node is of no kind, since dynamic_cast passes null through. That is why bind tests for
// null first: clearing a slot must not be logged as a mismatch.
bool PlayLayerHud::isKind(const Node* node, Kind kind) {
    switch (kind) {
    case Kind::Particles: return dynamic_cast<const engine::ParticleSystem*>(node) != nullptr;
    case Kind::Layer: return dynamic_cast<const engine::Layer*>(node) != nullptr;
    case Kind::Sprite: return dynamic_cast<const engine::Sprite*>(node) != nullptr;
    case Kind::Label: return dynamic_cast<const engine::LabelBMFont*>(node) != nullptr;
    }
    return false;
}

PlayLayer* PlayLayerHud::readDesignerFile(Node* owner) {
    return ScreenLayer::createFromFile<PlayLayer>("PlayLayer.ccbi", owner, {{"PlayLayer", PlayLayerLoader::loader()}});
}

PlayLayer* PlayLayerHud::makeBareLayout() {
    engine::log("PlayLayer: \"PlayLayer.ccbi\" could not be read; plain drive buttons only");
    PlayLayer* layer = PlayLayer::create();
    // Reverse and forward are the bottom corners of the screen.
    const engine::Size win = engine::Director::shared().getWinSize();
    auto* controls = engine::Layer::create();
    layer->addChild(controls, 5);
    layer->assignMember("controlLayer", controls);
    const struct {
        const char* name;
        engine::Vec2 at;
    } buttons[] = {{"decelBtn", {40, 40}}, {"accelBtn", {win.width - 40, 40}}};
    for (const auto& b : buttons) {
        Node* node = Node::create();
        // The size and centred anchor give the node a touchable area without a picture: at (40,
        // 40) a 64-point square spans 8 to 72 on both axes.
        node->setContentSize(engine::Size(64, 64));
        node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        node->setPosition(b.at);
        node->setName(b.name);
        controls->addChild(node);
        layer->assignMember(b.name, node);
    }
    return layer;
}

InfiniteParallaxLayer* PlayLayerHud::readBackground(int location) {
    // Location 3 reads "Location3Background.ccbi".
    const std::string file = "Location" + std::to_string(location) + "Background.ccbi";
    engine::LoaderRegistry* registry = engine::LoaderRegistry::create();
    registry->registerLoader("InfiniteParallaxLayer", InfiniteParallaxLayerLoader::loader());
    engine::DesignerReader* reader = engine::DesignerReader::create(registry);
    Node* root = reader->readNodeGraphFromFile(file);
    // An unreadable file and a root of another class both end as null here, so the caller has one
    // case to handle. The result is not retained.
    auto* background = dynamic_cast<InfiniteParallaxLayer*>(root);
    if (!background) engine::log("PlayLayer: %s gives no background; the sky stays empty", file.c_str());
    return background;
}

// Returns null for anything but a particle system, and takes no retain: the caller must add the
// node to a parent or retain it to keep it.
Node* PlayLayerHud::readEffect(const std::string& file) {
    engine::DesignerReader* reader = engine::DesignerReader::create(engine::LoaderRegistry::create());
    Node* root = reader->readNodeGraphFromFile(file);
    if (!dynamic_cast<engine::ParticleSystem*>(root)) {
        engine::log("PlayLayer: %s is not a particle effect; the run goes without it", file.c_str());
        return nullptr;
    }
    return root;
}

bool PlayLayerHud::assign(PlayLayer& layer, const std::string& name, Node* node) {
    for (const MemberSlot& slot : members()) {
        if (name != slot.name) continue;
        Node*& field = layer.*(slot.field);
        // Retain comes before release so that assigning the node already in the slot cannot
        // destroy it when the slot holds its last reference.
        if (node) node->retain();
        if (field) field->release();
        field = node;
        // True means the name is known, even when a null node has just emptied the slot.
        return true;
    }
    return false;
}

bool PlayLayerHud::bind(PlayLayer& layer, const std::string& name, Node* node) {
    for (const MemberSlot& slot : members()) {
        if (name != slot.name) continue;
        if (node && !isKind(node, slot.kind)) {
            engine::log("%s function:%s line:%d (member %s has the wrong kind)", __FILE__, __func__, __LINE__,
                        slot.name);
            // The mismatch still goes through assign as null, so a node bound earlier is released
            // and the slot ends empty; the result is true because the name was found.
            node = nullptr;
        }
        return assign(layer, name, node);
    }
    return false;
}

// The pointer is borrowed from the slot. Null can mean an unknown name or an empty slot.
Node* PlayLayerHud::member(const PlayLayer& layer, const std::string& name) {
    for (const MemberSlot& slot : members())
        if (name == slot.name) return layer.*(slot.field);
    return nullptr;
}

void PlayLayerHud::releaseMembers(PlayLayer& layer) {
    for (const MemberSlot& slot : members()) {
        Node*& field = layer.*(slot.field);
        if (field) field->release();
        // Clearing the slot makes a second call harmless and lets assign fill it again without
        // releasing a stale pointer.
        field = nullptr;
    }
}

void PlayLayerHud::detachTimelines(PlayLayer& layer) { layer.setAnimationManager(nullptr); }

void PlayLayerHud::makeHealthBar(PlayLayer& layer) {
    Node* back = layer.healthBack_;
    // Needs a background that already has a parent, because the bar becomes its sibling. An
    // existing bar is kept, so repeated calls do not stack bars.
    if (!back || !back->getParent() || layer.healthBar_) return;
    engine::Sprite* front = engine::Sprite::create("health_front.png");
    if (!front) engine::log("PlayLayer: health_front.png is missing; the health bar is empty");
    engine::ProgressTimer* bar = engine::ProgressTimer::create(front);
    bar->setType(engine::ProgressTimer::Type::Bar);
    // Grows from the left edge, horizontally only.
    bar->setMidpoint(engine::Vec2(0, 0.5f));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPosition(back->getPosition());
    bar->setScaleX(back->getScaleX());
    bar->setScaleY(back->getScaleY());
    bar->setAnchorPoint(back->getAnchorPoint());
    bar->setName("healthBar");
    Node* parent = back->getParent();
    // Siblings are layered by z-order: with the background at 3 the bar goes to 4 and the label to
    // 5, so the number stays readable over the fill. A label under another parent is left alone,
    // as its order would not compare.
    parent->addChild(bar, back->getLocalZOrder() + 1);
    if (layer.healthLabel_ && layer.healthLabel_->getParent() == parent)
        parent->reorderChild(layer.healthLabel_, back->getLocalZOrder() + 2);
    layer.healthBar_ = bar;
}

// Sets up the marks of the best run for this location and truck. Without a session or a stored
// record, both flag and ghost leave the scene; the ghost also leaves when its setting is off.
void PlayLayerHud::placeRecordAndGhost(PlayLayer& layer, float truckX) {
    GameState* state = layer.gameState_;
    DBUtil* db = state ? DBUtil::sharedInstance() : nullptr;
    // The unique_ptr deletes the record on return, so what the ghost needs later is copied into
    // the layer below.
    std::unique_ptr<Record> record(db ? db->getRecord(state->location, state->truckNumber) : nullptr);

    // The flag stands where the best run ended: the distance formula run backwards.
    if (record && layer.recordFlag_) {
        // Divides miles back into metres, then by the road scale, then converts to points. At 32
        // points per metre a record of 1 mile is about 1609 m, 161 m of track, so the flag stands
        // some 5150 points past truckX.
        layer.recordFlag_->setPositionX(truckX + record->distance * layer.pointsPerMeter() / kMetersToMiles / kRoadScale);
    } else if (layer.recordFlag_) {
        // Only the parent lets go here; the slot keeps its retain, so the pointer stays valid
        // until releaseMembers.
        layer.recordFlag_->removeFromParent();
    }

    const bool ghostWanted =
        engine::SettingsStore::shared().getBoolForKey(StoredSettings::kGhostTruck, StoredSettings::kGhostTruckFallback);
    Node* ghost = layer.ghostTruck_;
    if (record && ghostWanted && ghost) {
        layer.ghostDistance_ = record->distance;
        layer.ghostTime_ = record->time;
        const std::string frame = "ghost_truck" + std::to_string(state->truckNumber);
        if (auto* sprite = dynamic_cast<engine::Sprite*>(ghost); sprite && !sprite->setSpriteFrame(frame))
            engine::log("PlayLayer: no sprite frame %s; the ghost keeps its picture", frame.c_str());
        ghost->setPosition(truckX, ghost->getPositionY());
        layer.ghostSmoke_ = readEffect("GhostSmoke.ccbi");
        if (layer.ghostSmoke_ && layer.playLayer_) {
            // The smoke starts behind the ghost, 0.6 of its scaled width to the left: a width of
            // 100 at scale 0.5 gives 30 points.
            layer.ghostSmoke_->setPosition(ghost->getPositionX() - 0.6f * ghost->getContentSize().width * ghost->getScaleX(),
                                           ghost->getPositionY());
            layer.playLayer_->addChild(layer.ghostSmoke_, ghost->getLocalZOrder());
        } else {
            layer.ghostSmoke_ = nullptr;
        }
        return;
    }
    if (ghost) {
        ghost->removeFromParent();
        // Gives back the retain taken by assign. The field must then be null, or releaseMembers
        // would release the ghost a second time.
        ghost->release();
        layer.ghostTruck_ = nullptr;
    }
}

void PlayLayerHud::cancelRepairReminder() { NotificationX::unscheduleNotifications(); }

// Draws the running scene into a texture of the given size. The texture comes back retained and
// the caller must release it, as showGameOverScreen does with its previous snapshot; null means
// there is no picture.
engine::Texture2D* PlayLayerHud::snapshotScene(int width, int height) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    engine::RenderTexture* target =
        scene ? engine::RenderTexture::create(static_cast<float>(width), static_cast<float>(height)) : nullptr;
    if (!target) {
        engine::log("PlayLayer: no renderer to take the results snapshot; the results go without it");
        return nullptr;
    }
    engine::Texture2D* texture = target->render(scene) ? target->makeTexture2D() : nullptr;
    // The extra retain keeps the texture alive after this call, beyond the render target that made
    // it.
    if (texture) texture->retain();
    return texture;
}

void PlayLayerHud::setText(Node* label, const std::string& text) {
    if (auto* bm = dynamic_cast<engine::LabelBMFont*>(label)) bm->setString(text);
    else if (auto* ttf = dynamic_cast<engine::LabelTTF*>(label)) ttf->setString(text);
}

void PlayLayerHud::stopEffect(Node* effect) {
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(effect)) particles->stopSystem();
}

void PlayLayerHud::restartEffect(Node* effect) {
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(effect)) particles->resetSystem();
}

// Null or a node that is not a particle system counts as inactive, so callers may ask without
// checking the kind.
bool PlayLayerHud::isEffectActive(Node* effect) {
    auto* particles = dynamic_cast<engine::ParticleSystem*>(effect);
    return particles && particles->isActive();
}

void PlayLayerHud::setTotalParticles(Node* effect, int total) {
    if (auto* particles = dynamic_cast<engine::ParticleSystem*>(effect)) particles->setTotalParticles(total);
}

void PlayLayerHud::setBarPercentage(Node* bar, float percent) {
    if (auto* timer = dynamic_cast<engine::ProgressTimer*>(bar)) timer->setPercentage(percent);
}
