/*
 * Simulates and draws a pool of short-lived textured squares. While the node is on stage, each
 * update emits new particles at the configured rate, then ages and moves the pool and removes the
 * dead. Emission picks random start and end values around the settings and stores the change per
 * second, so later updates just add. Positions are kept in the space that positionType selects,
 * and drawing must choose the matching transform. Stopping ends emission but lets living particles
 * run out, after which the node can remove itself from its parent.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Texture2D.h"

namespace engine {

namespace {
// Uniform in [-1, 1).
float spread() { return Random::shared().nextFloat() * 2 - 1; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
} // namespace

ParticleSystem* ParticleSystem::create(int totalParticles) {
    auto* system = new ParticleSystem();
    system->setTotalParticles(totalParticles);
    system->autorelease();
    return system;
}

ParticleSystem::~ParticleSystem() { setRetained(texture_, static_cast<Texture2D*>(nullptr)); }

void ParticleSystem::setTotalParticles(int total) {
    totalParticles_ = std::max(0, total);
    // A smaller limit drops the particles at the end of the pool at once.
    if (static_cast<int>(particles_.size()) > totalParticles_) particles_.resize(static_cast<std::size_t>(totalParticles_));
}

void ParticleSystem::setTexture(Texture2D* texture) { setRetained(texture_, texture); }

BlendFunc ParticleSystem::getBlendFunc() const {
    if (blendAdditive) return BlendFunc{1, 1};  // premultiplied colours, added
    return BlendFunc::alphaPremultiplied();
}

void ParticleSystem::stopSystem() {
    // Particles already in the pool are kept. update() goes on ageing them until they die.
    active_ = false;
    elapsed_ = duration;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The space of the returned point is a contract with draw(). Free gives world space, so particles
// stay behind when the emitter moves. Relative gives the parent's space, where position_ lives.
// Grouped gives the node's own space, so its particles follow the node.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (positionType) {
    case PositionType::Free: return convertToWorldSpace(getAnchorPointInPoints());
    case PositionType::Relative: return position_;
    case PositionType::Grouped: break;
    }
    return getAnchorPointInPoints();
}

void ParticleSystem::emit() {
    Particle p;
    // A life of 2 with a variance of 0.5 gives values from 1.5 up to 2.5. Negative results become
    // 0, and such a particle is removed in the same update that emitted it.
    p.timeToLive = std::max(0.0f, life + lifeVar * spread());
    p.position = emitterOrigin() + Vec2(posVar.x * spread(), posVar.y * spread());
    auto colour = [](const Color4F& base, const Color4F& var) {
        return Color4F{clamp01(base.r + var.r * spread()), clamp01(base.g + var.g * spread()),
                       clamp01(base.b + var.b * spread()), clamp01(base.a + var.a * spread())};
    };
    Color4F start = colour(startColor, startColorVar);
    Color4F end = colour(endColor, endColorVar);
    p.color = start;
    // Divisor for the changes per second below. The fallback of 1 avoids dividing by zero for a
    // particle without lifetime.
    float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
    p.deltaColor = Color4F{(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl};
    float sizeStart = std::max(0.0f, startSize + startSizeVar * spread());
    p.size = sizeStart;
    // This special end size means the size stays constant. Otherwise a start of 10 and an end of
    // 30 over 2 seconds give a change of 10 per second.
    if (endSize == kStartSizeEqualToEndSize) p.deltaSize = 0;
    else p.deltaSize = (std::max(0.0f, endSize + endSizeVar * spread()) - sizeStart) / ttl;
    float spinStart = startSpin + startSpinVar * spread();
    float spinEnd = endSpin + endSpinVar * spread();
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) / ttl;
    // Degrees, counter-clockwise from the x axis: 90 sends the particle straight up.
    float radians = (angle + angleVar * spread()) * std::numbers::pi_v<float> / 180.0f;
    float v = speed + speedVar * spread();
    p.velocity = Vec2(std::cos(radians) * v, std::sin(radians) * v);
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate > 0) {
        // Seconds between two particles, despite the name. At an emission rate of 50 this is 0.02,
        // so a step of 0.05 emits two particles and carries 0.01 over to the next update.
        float rate = 1.0f / emissionRate;
        emitCounter_ += dt;
        while (static_cast<int>(particles_.size()) < totalParticles_ && emitCounter_ > rate) {
            emit();
            emitCounter_ -= rate;
        }
        // No backlog beyond one interval while the pool is full.
        if (emitCounter_ > rate) emitCounter_ = rate;
        elapsed_ += dt;
        // Time runs in elapsed_ only while emitting. A system that stops here still moves its
        // particles below.
        if (duration != kDurationInfinity && elapsed_ >= duration) stopSystem();
    }
    const Vec2 fall = gravity * dt;
    for (std::size_t i = 0, n = particles_.size(); i < n;) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. The index stays put because the particle moved in has not been updated yet.
            // After pop_back() p may refer to a removed element, so the loop continues at once.
            p = particles_[--n];
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity already affects this step's movement.
        p.velocity += fall;
        p.position += p.velocity * dt;
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Removal may drop the last reference to this node, so it has to stay the final step and no
    // member may be used after it.
    if (!active_ && particles_.empty() && autoRemoveOnFinish && parent_) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) return;
    TextureId id = texture_ ? texture_->getName(renderer.backend()) : 0;
    BlendFunc blend = getBlendFunc();
    float opacity = getDisplayedOpacity() / 255.0f;
    // Free particles are stored in world space, relative ones in the parent's.
    AffineTransform toWorld = nodeToWorld;
    if (positionType == PositionType::Free) toWorld = AffineTransform();
    else if (positionType == PositionType::Relative) toWorld = parent_ ? parent_->nodeToWorldTransform() : AffineTransform();
    // Free particles already sit in world space; the identity would change no bit.
    const bool identity = toWorld.a == 1 && toWorld.b == 0 && toWorld.c == 0 && toWorld.d == 1 &&
                          toWorld.tx == 0 && toWorld.ty == 0;
    // All of them go to the renderer at once: one texture, one blend mode.
    quads_.resize(particles_.size() * 4);
    Vertex* quad = quads_.data();
    for (const Particle& p : particles_) {
        const float half = p.size / 2;
        const float a = p.color.a * opacity;
        // Faded out or shrunk to nothing: no pixel to draw.
        if (static_cast<std::uint8_t>(a * 255) == 0 || half <= 0) continue;
        // The colour is multiplied by alpha, as both blend modes expect. That is also what makes
        // particles fade in additive mode: red 1 at alpha 0.5 is written as 127.
        const Color4B colour{static_cast<std::uint8_t>(p.color.r * a * 255), static_cast<std::uint8_t>(p.color.g * a * 255),
                             static_cast<std::uint8_t>(p.color.b * a * 255), static_cast<std::uint8_t>(a * 255)};
        // Corners (-h,-h), (h,-h), (-h,h), (h,h) turned by the spin: x + cx c - cy s,
        // y + cx s + cy c, with the products taken once.
        float hc = half, hs = 0;
        if (p.rotation != 0) {
            const float radians = -p.rotation * std::numbers::pi_v<float> / 180.0f;  // spin is clockwise
            // At a rotation of 90, hc is about 0 and hs is -half, which moves the lower-left
            // corner to the upper left, a clockwise quarter turn.
            hc = half * std::cos(radians);
            hs = half * std::sin(radians);
        }
        const float px = p.position.x, py = p.position.y;
        quad[0] = {px - hc + hs, py - hs - hc, 0, 0, colour};
        quad[1] = {px + hc + hs, py + hs - hc, 1, 0, colour};
        quad[2] = {px - hc - hs, py - hs + hc, 0, 1, colour};
        quad[3] = {px + hc - hs, py + hs + hc, 1, 1, colour};
        if (!identity) {
            for (int k = 0; k < 4; ++k) {
                const Vec2 world = toWorld.apply(Vec2(quad[k].x, quad[k].y));
                quad[k].x = world.x;
                quad[k].y = world.y;
            }
        }
        quad += 4;
    }
    // Skipped particles leave no gaps, so the count comes from the write position, not the pool
    // size. Ten particles with three skipped pass 7 quads out of room for 10.
    renderer.addQuads(id, blend, quads_.data(), static_cast<std::size_t>(quad - quads_.data()) / 4);
}

} // namespace engine
