#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

// Plain descriptions read from level and sprite-sheet files, kept apart from the
// live objects built from them. All lengths are in points, relative to the
// sprite's centre and before the sprite's own scale; rotations in degrees clockwise.
namespace levelkit {

// Points per Box2D meter when a file does not say otherwise.
constexpr float kDefaultPointsPerMeter = 32.0f;

enum class ShapeType { Box, Circle, Polygon };
enum class BodyType { Static, Kinematic, Dynamic };

struct FilterDef {
    std::uint16_t category = 0x0001;
    std::uint16_t mask = 0xFFFF;
    std::int16_t group = 0;
};

struct FixtureDef {
    ShapeType shape = ShapeType::Box;
    engine::Size size;                 // box
    float radius = 0;                  // circle
    std::vector<engine::Vec2> points;  // polygon, convex, 3 to 8 points
    engine::Vec2 center;               // box and circle
    float angle = 0;                   // box, degrees clockwise
    float density = 1;
    float friction = 0.2f;
    float restitution = 0;
    bool sensor = false;
    FilterDef filter;
};

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    bool fixedRotation = false;
    bool bullet = false;
    bool awake = true;
    float gravityScale = 1;
    float linearDamping = 0;
    float angularDamping = 0;
    std::vector<FixtureDef> fixtures;
};

struct AnimationDef {
    std::string name;
    std::vector<std::string> frames;
    float delay = 0.1f;  // seconds per frame
    bool loop = true;
};

struct SpriteDef {
    std::string name;   // the unique name
    std::string frame;  // frame name in the sheet's atlas
    engine::Size size;  // used when the frame cannot give one
    int tag = 0;
    engine::Vec2 position;
    float rotation = 0;
    engine::Vec2 scale{1, 1};
    int depth = 0;
    std::uint8_t opacity = 255;
    bool visible = true;
    std::optional<BodyDef> body;
};

// One sheet of a sprite-sheet file: the atlas its frames live in, the sprites
// that can be created from it by name and the frame animations of its frames.
struct SheetDef {
    std::string name;
    std::string atlas;
    std::map<std::string, SpriteDef> sprites;
    std::map<std::string, AnimationDef> animations;
};

struct SpriteFileDef {
    float pointsPerMeter = kDefaultPointsPerMeter;
    std::map<std::string, SheetDef> sheets;
};

struct BatchDef {
    std::string name;
    std::string atlas;
    int depth = 0;
    std::vector<SpriteDef> sprites;
};

struct LayerDef {
    std::string name;
    int depth = 0;
    std::vector<BatchDef> batches;
    std::vector<SpriteDef> sprites;  // loose sprites, not in a batch
};

struct LevelDef {
    float pointsPerMeter = kDefaultPointsPerMeter;
    std::vector<LayerDef> layers;
    std::map<std::string, AnimationDef> animations;
};

} // namespace levelkit
