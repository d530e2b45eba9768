#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// A read-only view of one JSON object of a designer file (a node's
// "properties", or a nested object in it). Getters return the fallback when the
// key is missing or of another type. Valid only during the read that gave it.
class PropertySet {
public:
    PropertySet() = default;
    explicit PropertySet(const void* jsonObject) : value_(jsonObject) {}

    bool has(const char* key) const;
    bool isObject(const char* key) const;
    bool isString(const char* key) const;
    float getFloat(const char* key, float fallback = 0) const;
    int getInt(const char* key, int fallback = 0) const;
    bool getBool(const char* key, bool fallback = false) const;
    std::string getString(const char* key, const std::string& fallback = "") const;
    // [x, y] or {"x":, "y":}.
    Vec2 getVec2(const char* key, const Vec2& fallback = Vec2()) const;
    // [w, h] or {"w":, "h":}.
    Size getSize(const char* key, const Size& fallback = Size()) const;
    // [x, y, w, h].
    Rect getRect(const char* key, const Rect& fallback = Rect()) const;
    // [r, g, b] (alpha from a 4th entry, else 255).
    Color3B getColor3(const char* key, const Color3B& fallback = Color3B()) const;
    Color4B getColor4(const char* key, const Color4B& fallback = Color4B()) const;
    PropertySet getObject(const char* key) const;
    std::vector<std::string> keys() const;
    bool valid() const { return value_ != nullptr; }
    const void* json() const { return value_; }

private:
    const void* value_ = nullptr;
};

} // namespace engine
