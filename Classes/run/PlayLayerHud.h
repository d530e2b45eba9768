#pragma once
#include <string>
#include <vector>

class InfiniteParallaxLayer;
class PlayLayer;

namespace engine {
class Node;
class Texture2D;
}

// The driving screen's ties to its designer files and to the HUD's node kinds
// (labels, particle effects, the health bar), kept apart from the rules of a run
// so those read plainly and the node kinds can change in one place.
class PlayLayerHud {
public:
    // "PlayLayer.ccbi" read and retained once (createLayer's steps), or null.
    static PlayLayer* readDesignerFile(engine::Node* owner);
    // A screen with just the two drive buttons, for when the layout is missing.
    static PlayLayer* makeBareLayout();
    static InfiniteParallaxLayer* readBackground(int location);
    static engine::Node* readEffect(const std::string& file);

    static bool assign(PlayLayer& layer, const std::string& name, engine::Node* node);
    // As assign, but a node of the wrong kind is logged and left unbound.
    static bool bind(PlayLayer& layer, const std::string& name, engine::Node* node);
    static engine::Node* member(const PlayLayer& layer, const std::string& name);
    static void releaseMembers(PlayLayer& layer);
    static void detachTimelines(PlayLayer& layer);

    static void makeHealthBar(PlayLayer& layer);
    static void placeRecordAndGhost(PlayLayer& layer, float truckX);
    static void cancelRepairReminder();
    static engine::Texture2D* snapshotScene(int width, int height);

    static void setText(engine::Node* label, const std::string& text);
    static void stopEffect(engine::Node* effect);
    static void restartEffect(engine::Node* effect);
    static bool isEffectActive(engine::Node* effect);
    static void setTotalParticles(engine::Node* effect, int total);
    static void setBarPercentage(engine::Node* bar, float percent);

private:
    enum class Kind { Particles, Layer, Sprite, Label };
    struct MemberSlot {
        const char* name;
        engine::Node* PlayLayer::*field;
        Kind kind;
    };
    static bool isKind(const engine::Node* node, Kind kind);
    static const std::vector<MemberSlot>& members();
};
