#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

// A fountain of textured quads ("gravity" mode). Emits `emissionRate`
// particles a second, at most `totalParticles` alive, for `duration` seconds
// (-1: for ever). Each particle gets its life, speed, direction, size, colour
// and spin from the base values and their variances (value ± var, uniformly),
// drawn from engine::Random::shared() so a seeded run repeats exactly.
// Free particles stay where they were born when the emitter moves; grouped
// ones move with it. Angles in degrees, 0 = right, counter-clockwise.
class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    enum class PositionType { Free, Relative, Grouped };

    static ParticleSystem* create(int totalParticles = 100);
    ~ParticleSystem() override;

    // Emitter properties.
    float duration = kDurationInfinity;
    float emissionRate = 10;
    float life = 1, lifeVar = 0;
    float speed = 0, speedVar = 0;
    float angle = 90, angleVar = 0;
    Vec2 gravity;
    Vec2 posVar;
    float startSize = 8, startSizeVar = 0;
    float endSize = kStartSizeEqualToEndSize, endSizeVar = 0;
    Color4F startColor, startColorVar{0, 0, 0, 0};
    Color4F endColor, endColorVar{0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;
    PositionType positionType = PositionType::Free;
    bool blendAdditive = false;
    bool autoRemoveOnFinish = false;

    void setTotalParticles(int total);
    int getTotalParticles() const { return totalParticles_; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    BlendFunc getBlendFunc() const;

    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts over: no particles, emitting again from time 0.
    void resetSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    float getElapsed() const { return elapsed_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    struct Particle {
        Vec2 position;  // node space (grouped) or world space (free, relative: parent space)
        Vec2 velocity;
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

protected:
    ParticleSystem() { anchorPoint_ = Vec2(0.5f, 0.5f); }
    void emit();
    Vec2 emitterOrigin() const;

    int totalParticles_ = 100;
    Texture2D* texture_ = nullptr;
    std::vector<Particle> particles_;
    std::vector<Vertex> quads_;  // draw's corners of every particle, kept to avoid reallocating
    bool active_ = true;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

} // namespace engine
