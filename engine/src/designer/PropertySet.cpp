/*
 * Gives typed, forgiving read access to one JSON object. Each getter looks its key up through
 * member, checks the JSON type and returns the caller's fallback if the key is missing or its
 * value does not fit, so malformed files do not raise errors here. Numbers are clamped to the
 * range of the target type. The set only points at a value inside a parsed document, which must
 * therefore outlive it and any set obtained through getObject.
 */
#include "engine/designer/PropertySet.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// Null and non-object values are turned away first, because FindMember may only be called on an
// object. This is what lets an empty set answer each lookup with "not there".
const rapidjson::Value* member(const void* object, const char* key) {
    auto* value = static_cast<const rapidjson::Value*>(object);
    if (!value || !value->IsObject()) return nullptr;
    auto it = value->FindMember(key);
    return it == value->MemberEnd() ? nullptr : &it->value;
}

// A number as a float; one past a float's range keeps the nearest finite float,
// since an infinite position or scale would poison every transform it enters.
float toFloat(const rapidjson::Value& v) {
    // The clamp is done in double, before the cast, since converting an out-of-range double to
    // float is undefined. For example, 1e300 becomes about 3.4e38.
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(v.GetDouble(), -kLargest, kLargest));
}

// Reads two numbers written either as an array, [3, 4], or as an object with the members named by
// a and b. Further array elements are ignored. x and y are written only when the result is true.
bool pair(const rapidjson::Value* v, const char* a, const char* b, float& x, float& y) {
    if (!v) return false;
    if (v->IsArray() && v->Size() >= 2 && (*v)[0].IsNumber() && (*v)[1].IsNumber()) {
        x = toFloat((*v)[0]);
        y = toFloat((*v)[1]);
        return true;
    }
    // The HasMember tests must come first, as indexing an object by a name it lacks is an error in
    // rapidjson.
    if (v->IsObject() && v->HasMember(a) && v->HasMember(b) && (*v)[a].IsNumber() && (*v)[b].IsNumber()) {
        x = toFloat((*v)[a]);
        y = toFloat((*v)[b]);
        return true;
    }
    return false;
}

// Rounds to the nearest value and clamps: 127.5 gives 128, -3 gives 0 and 300 gives 255. Anything
// that is not a number counts as a full channel.
std::uint8_t byte(const rapidjson::Value& v) {
    if (!v.IsNumber()) return 255;
    double d = v.GetDouble();
    return static_cast<std::uint8_t>(d < 0 ? 0 : d > 255 ? 255 : d + 0.5);
}
} // namespace

// Tests presence only, whatever the type: a key set to null counts, though the typed getters would
// still return their fallback for it.
bool PropertySet::has(const char* key) const { return member(value_, key) != nullptr; }

bool PropertySet::isObject(const char* key) const {
    auto* v = member(value_, key);
    return v && v->IsObject();
}

bool PropertySet::isString(const char* key) const {
    auto* v = member(value_, key);
    return v && v->IsString();
}

float PropertySet::getFloat(const char* key, float fallback) const {
    auto* v = member(value_, key);
    return v && v->IsNumber() ? toFloat(*v) : fallback;
}

int PropertySet::getInt(const char* key, int fallback) const {
    auto* v = member(value_, key);
    // Integers that fit are returned directly. Other numbers take the path below, where the cast
    // cuts off fractions: 3.9 gives 3, and 5000000000 gives 2147483647.
    if (v && v->IsInt()) return v->GetInt();
    // Past the int range (a number written as a float, or a huge one): the nearest int.
    if (v && v->IsNumber())
        return static_cast<int>(std::clamp(v->GetDouble(), static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    return fallback;
}

// Accepts only true and false; 1 or "true" gives the fallback.
bool PropertySet::getBool(const char* key, bool fallback) const {
    auto* v = member(value_, key);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::string PropertySet::getString(const char* key, const std::string& fallback) const {
    auto* v = member(value_, key);
    // The stored length is passed on so that text containing a zero character is not cut short.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

Vec2 PropertySet::getVec2(const char* key, const Vec2& fallback) const {
    // Left uninitialised on purpose; they are read only if pair succeeded and filled in both.
    float x, y;
    return pair(member(value_, key), "x", "y", x, y) ? Vec2(x, y) : fallback;
}

Size PropertySet::getSize(const char* key, const Size& fallback) const {
    float w, h;
    return pair(member(value_, key), "w", "h", w, h) ? Size(w, h) : fallback;
}

// Array form only. One element of the wrong type among the first four rejects the whole rectangle,
// so a partly read one is never returned.
Rect PropertySet::getRect(const char* key, const Rect& fallback) const {
    auto* v = member(value_, key);
    if (!v || !v->IsArray() || v->Size() < 4) return fallback;
    for (unsigned i = 0; i < 4; ++i)
        if (!(*v)[i].IsNumber()) return fallback;
    return Rect(toFloat((*v)[0]), toFloat((*v)[1]), toFloat((*v)[2]), toFloat((*v)[3]));
}

// Unlike getRect, a single bad channel does not reject the value: byte turns it into 255. Only a
// non-array or fewer than three elements gives the fallback.
Color3B PropertySet::getColor3(const char* key, const Color3B& fallback) const {
    auto* v = member(value_, key);
    if (!v || !v->IsArray() || v->Size() < 3) return fallback;
    return Color3B{byte((*v)[0]), byte((*v)[1]), byte((*v)[2])};
}

Color4B PropertySet::getColor4(const char* key, const Color4B& fallback) const {
    auto* v = member(value_, key);
    if (!v || !v->IsArray() || v->Size() < 3) return fallback;
    // Three elements are enough, with alpha then being opaque: [10, 20, 30] reads as (10, 20, 30,
    // 255).
    return Color4B{byte((*v)[0]), byte((*v)[1]), byte((*v)[2]), v->Size() >= 4 ? byte((*v)[3]) : std::uint8_t(255)};
}

// A missing key or a value of another type yields an empty set instead of an error, so nested
// lookups can be chained without checks.
PropertySet PropertySet::getObject(const char* key) const {
    auto* v = member(value_, key);
    return v && v->IsObject() ? PropertySet(v) : PropertySet();
}

// Returns copies of the member names, in document order, or an empty list if there is no object.
std::vector<std::string> PropertySet::keys() const {
    std::vector<std::string> out;
    auto* value = static_cast<const rapidjson::Value*>(value_);
    if (!value || !value->IsObject()) return out;
    for (auto& m : value->GetObject()) out.emplace_back(m.name.GetString());
    return out;
}

} // namespace engine
