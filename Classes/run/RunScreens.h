#pragma once
#include <functional>

#include "engine/core/Geometry.h"

class GameState;

namespace engine {
class Texture2D;
}

// Where the driving screen hands a run over when it ends or is quit. The
// results and map screens are built elsewhere; until they are, the end of a run
// logs what happened and shows an empty scene, and the hand-over can be taken
// by the host (the desktop --run mode prints the run) or by tests.
class RunScreens {
public:
    // Receives the finished run's session (now owned by the receiver) and the
    // snapshot (retained by the driving screen while it lives).
    using ResultsHandler = std::function<void(GameState*, engine::Texture2D*, const engine::Rect&)>;
    // Receives the session of a quit run; the receiver owns it.
    using MapHandler = std::function<void(GameState*)>;
    // Receives the session of a run left in its shop, before it began; the receiver owns it.
    using PrePlayHandler = std::function<void(GameState*)>;

    static void openResults(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect);
    static void openMap(GameState* state);
    static void openPrePlay(GameState* state);

    static void setResultsHandler(ResultsHandler handler);
    static void setMapHandler(MapHandler handler);
    static void setPrePlayHandler(PrePlayHandler handler);
};
