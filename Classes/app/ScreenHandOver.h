#pragma once
#include <string>

class GameState;
class MainLayer;
class PrePlayLayer;

namespace engine {
class Layer;
class Node;
class Scene;
}

// The one place where the menu screens hand over to screens that live in
// other parts of the game. Each function builds the destination when it is part
// of the build; until then it logs what would have opened and gives the safest
// screen to show instead, so no exit leaves the player on an empty stage.
class ScreenHandOver {
public:
    // Depths of overlays in their parent: above the screen's own nodes; the
    // monster-truck offer also above the pre-play screen's loading cover (1000).
    static constexpr int kOverlayDepth = 100;
    static constexpr int kTopOverlayDepth = 2000;

    // Where a full screen goes; returned retained once (createLayer's reference),
    // or null when there is nowhere to go.
    static engine::Layer* leaderboard(const std::string& origin);
    static engine::Layer* newsletter(const std::string& origin);
    // The driving screen with the session loaded into it. Null when it cannot be
    // made; the caller then keeps the session.
    static engine::Layer* driving(GameState* state);

    // Overlays, added as children of `parent`.
    static void showSettings(MainLayer* parent);
    static void showMonsterShare(PrePlayLayer* parent);

    // Prepares the progress database before any screen reads it.
    static void prepareProgressStore();

    // The run's own hand-overs (quit to the map, the end of a run).
    static void installRunHandOvers();
    // The first scene of the game: the main menu.
    static engine::Scene* mainMenuScene();

    // Puts `screen` (retained once by its createLayer) as the only child of a new
    // scene and makes that scene replace the running one.
    static void replaceScene(engine::Layer* screen);
};
