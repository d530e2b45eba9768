/*
 * Fills, reads and clears the PlayLayer node fields by name, builds the controls of a run and
 * formats numbers with commas. One table pairs each name with a field, and assign, member and
 * releaseMembers walk it. A non-null field owns one reference: assign takes it, and releaseMembers
 * or a replacement gives it back. Code that empties a field elsewhere must release it too.
 */
#include "PlayLayerHud.h"

#include <cstdlib>
#include <vector>

#include "GameState.h"
#include "InfiniteParallaxLayer.h"
#include "PlayLayer.h"
#include "StoredSettings.h"
#include "engine/core/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Sprite.h"

using engine::Node;


// Pairs each node name with a pointer to the PlayLayer field that holds it. A new field needs its
// row here, or assign refuses the name and releaseMembers passes the field over. The table is
// built on the first call and shared from then on.
const std::vector<PlayLayerHud::MemberSlot>& PlayLayerHud::members() {
    static const std::vector<MemberSlot> kMembers = {
    {"coinParticles", &PlayLayer::coinParticles_}, {"backgroundLayer", &PlayLayer::backgroundLayer_},
    {"playLayer", &PlayLayer::playLayer_},         {"controlLayer", &PlayLayer::controlLayer_},
    {"hudLayer", &PlayLayer::hudLayer_},           {"decelBtn", &PlayLayer::decelBtn_},
    {"accelBtn", &PlayLayer::accelBtn_},           {"doublerBtn", &PlayLayer::doublerBtn_},
    {"wrenchBtn", &PlayLayer::wrenchBtn_},         {"nitrousBtn", &PlayLayer::nitrousBtn_},
    {"sirenSprite", &PlayLayer::sirenSprite_},     {"healthBack", &PlayLayer::healthBack_},
    {"healthLabel", &PlayLayer::healthLabel_},     {"wrenchLabel", &PlayLayer::wrenchLabel_},
    {"nitrousLabel", &PlayLayer::nitrousLabel_},   {"doublerLabel", &PlayLayer::doublerLabel_},
    {"ghostTruck", &PlayLayer::ghostTruck_},       {"recordFlag", &PlayLayer::recordFlag_},
    {"moneyLabel", &PlayLayer::moneyLabel_},       {"distanceLabel", &PlayLayer::distanceLabel_},
};
    return kMembers;
}

PlayLayer* PlayLayerHud::readDesignerFile(Node* owner) {
    (void)owner;
    engine::log("PlayLayer: no designer-file reader in this build; plain drive buttons only");
    PlayLayer* layer = PlayLayer::create();
    // Without the layout the run is still drivable: reverse and forward are the
    // bottom corners of the screen.
    const engine::Size win = engine::Director::shared().getWinSize();
    auto* controls = engine::Layer::create();
    layer->addChild(controls, 5);
    layer->assignMember("controlLayer", controls);
    const struct {
        const char* name;
        engine::Vec2 at;
    } buttons[] = {{"decelBtn", {40, 40}}, {"accelBtn", {win.width - 40, 40}}};
    // The centre anchor puts b.at in the middle of a 64 by 64 node. On a 480 wide screen decelBtn
    // spans x 8 to 72 and accelBtn, centred on 440, spans 408 to 472.
    for (const auto& b : buttons) {
        Node* node = Node::create();
        node->setContentSize(engine::Size(64, 64));
        node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        node->setPosition(b.at);
        controls->addChild(node);
        layer->assignMember(b.name, node);
    }
    return layer;
}

InfiniteParallaxLayer* PlayLayerHud::readBackground(int location) {
    (void)location;
    return nullptr;
}

Node* PlayLayerHud::readEffect(const std::string& file) {
    (void)file;
    return nullptr;
}

bool PlayLayerHud::assign(PlayLayer& layer, const std::string& name, Node* node) {
    for (const MemberSlot& slot : members()) {
        if (name != slot.name) continue;
        Node*& field = layer.*(slot.field);
        // Retain comes before release so that assigning the node already held cannot free it. A
        // null node just empties the field.
        if (node) node->retain();
        if (field) field->release();
        field = node;
        return true;
    }
    return false;
}

Node* PlayLayerHud::member(const PlayLayer& layer, const std::string& name) {
    for (const MemberSlot& slot : members())
        if (name == slot.name) return layer.*(slot.field);
    return nullptr;
}

void PlayLayerHud::releaseMembers(PlayLayer& layer) {
    for (const MemberSlot& slot : members()) {
        Node*& field = layer.*(slot.field);
        if (field) field->release();
        // Nulling the field means a repeated call releases nothing twice and later lookups cannot
        // find a freed node.
        field = nullptr;
    }
}

void PlayLayerHud::detachTimelines(PlayLayer&) {}

void PlayLayerHud::makeHealthBar(PlayLayer&) {}

void PlayLayerHud::placeRecordAndGhost(PlayLayer& layer, float truckX) {
    (void)truckX;
    // No record yet: neither the flag nor the ghost.
    if (layer.recordFlag_) layer.recordFlag_->removeFromParent();
    // The ghost's field is nulled along with its reference, so releaseMembers will not release it
    // again. The flag only leaves its parent: its field keeps the node and the reference.
    if (layer.ghostTruck_) {
        layer.ghostTruck_->removeFromParent();
        layer.ghostTruck_->release();
        layer.ghostTruck_ = nullptr;
    }
}

void PlayLayerHud::cancelRepairReminder() {}

engine::Texture2D* PlayLayerHud::snapshotScene(int, int) { return nullptr; }

std::string PlayLayerHud::withCommas(int n) {
    // Widening to long long first keeps the absolute value of the lowest int in range.
    std::string digits = std::to_string(std::abs(static_cast<long long>(n)));
    std::string out;
    // The first group takes the one to three digits left over, so no comma leads. 1234567 has 7
    // digits: lead is 1, giving 1, then ,234 and ,567. With 6 digits lead is 3.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out = digits.substr(0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
    return n < 0 ? "-" + out : out;
}

void PlayLayerHud::setText(Node*, const std::string&) {}
void PlayLayerHud::stopEffect(Node*) {}
void PlayLayerHud::restartEffect(Node*) {}
bool PlayLayerHud::isEffectActive(Node*) { return false; }
void PlayLayerHud::setTotalParticles(Node*, int) {}
void PlayLayerHud::setBarPercentage(Node*, float) {}
