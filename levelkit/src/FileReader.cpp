/*
 * Turns JSON text into the plain level and sprite-sheet definitions, or into nothing at all when a
 * rule is broken. The file functions fetch the text and pass it to the parse functions, which
 * check that it is a JSON object and then let a Reader fill the definitions from the outside in.
 * Checks return false on failure and the callers stop there, while the Reader holds the first
 * error and its member path for a single log line. Optional members that are absent leave the
 * defaults of the definition structs in place, so those structs decide what a short file means.
 */
#include "levelkit/FileReader.h"

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace levelkit {
namespace {

using Value = rapidjson::Value;

// A JSON number as a float; false when it has no float form (past the range).
bool asFloat(const Value& v, float& out) {
    // GetDouble() needs a JSON number, so callers test IsNumber() before coming here.
    const double d = v.GetDouble();
    // Written as a negated "within range" test so that a NaN would fail as well as an infinity. A
    // value such as 1e39 is a fine double but above the float limit of about 3.4e38, so it is
    // refused rather than converted.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// Walks one document and remembers the first rule it breaks, with the member path.
class Reader {
public:
    explicit Reader(std::string label) : label_(std::move(label)) {}

    // Returns false in every case, so a check can record its error and leave in one statement.
    // Only the first call stores its text; a later one while callers unwind can't hide the
    // original cause.
    bool fail(const std::string& path, const std::string& why) {
        if (error_.empty()) error_ = path + ": " + why;
        return false;
    }
    bool failed() const { return !error_.empty(); }
    void report() const { engine::logWarning("levelkit: refused \"%s\": %s", label_.c_str(), error_.c_str()); }

    // An absent member counts as success and leaves `out` untouched, so the caller must put the
    // default there first. The other member readers below follow the same rule, except for a
    // required string.
    bool number(const Value& obj, const char* key, const std::string& path, float& out) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return true;
        if (!m->value.IsNumber()) return fail(path + "." + key, "not a number");
        if (!asFloat(m->value, out)) return fail(path + "." + key, "out of range");
        return true;
    }
    // Accepts only numbers written as integers: 3 passes, while 3.0 is stored by RapidJSON as a
    // double and is refused. The wide result lets callers test the range before narrowing it.
    bool integer(const Value& obj, const char* key, const std::string& path, long& out) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return true;
        if (!m->value.IsInt64()) return fail(path + "." + key, "not an integer");
        out = static_cast<long>(m->value.GetInt64());
        return true;
    }
    bool boolean(const Value& obj, const char* key, const std::string& path, bool& out) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return true;
        if (!m->value.IsBool()) return fail(path + "." + key, "not true or false");
        out = m->value.GetBool();
        return true;
    }
    // With `required`, a missing member and an empty string are both errors. Without it, a missing
    // member keeps the caller's default, but an empty string is passed on and replaces that
    // default.
    bool string(const Value& obj, const char* key, const std::string& path, std::string& out,
                bool required) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return required ? fail(path + "." + key, "missing") : true;
        if (!m->value.IsString()) return fail(path + "." + key, "not a string");
        // The explicit length keeps any zero character that was escaped inside the JSON string.
        out.assign(m->value.GetString(), m->value.GetStringLength());
        if (required && out.empty()) return fail(path + "." + key, "empty");
        return true;
    }
    // Takes the value itself rather than a key, because it also reads items of a list, such as
    // polygon points. `x` may already be written when `y` fails, which does no harm as the whole
    // file is then refused.
    bool pair(const Value& v, const std::string& path, float& x, float& y) {
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
            return fail(path, "not a pair of numbers [x, y]");
        if (!asFloat(v[0], x) || !asFloat(v[1], y)) return fail(path, "not finite");
        return true;
    }
    bool vec(const Value& obj, const char* key, const std::string& path, engine::Vec2& out) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return true;
        return pair(m->value, path + "." + key, out.x, out.y);
    }
    // Zero is allowed here because a sprite's size is optional and defaults to zero; fixture()
    // adds its own stricter test for boxes.
    bool size(const Value& obj, const char* key, const std::string& path, engine::Size& out) {
        auto m = obj.FindMember(key);
        if (m == obj.MemberEnd()) return true;
        if (!pair(m->value, path + "." + key, out.width, out.height)) return false;
        if (out.width < 0 || out.height < 0) return fail(path + "." + key, "negative size");
        return true;
    }

    bool filter(const Value& obj, const std::string& path, FilterDef& out) {
        auto m = obj.FindMember("filter");
        if (m == obj.MemberEnd()) return true;
        const std::string p = path + ".filter";
        if (!m->value.IsObject()) return fail(p, "not an object");
        // The values are held as longs, starting from the defaults, until their ranges are
        // checked. Narrowing first would hide the error: 65536 as a 16-bit category would become 0
        // and pass.
        long category = out.category, mask = out.mask, group = out.group;
        if (!integer(m->value, "category", p, category) || !integer(m->value, "mask", p, mask) ||
            !integer(m->value, "group", p, group))
            return false;
        if (category < 0 || category > 0xFFFF) return fail(p + ".category", "not 0 to 65535");
        if (mask < 0 || mask > 0xFFFF) return fail(p + ".mask", "not 0 to 65535");
        if (group < -32768 || group > 32767) return fail(p + ".group", "not -32768 to 32767");
        out.category = static_cast<std::uint16_t>(category);
        out.mask = static_cast<std::uint16_t>(mask);
        out.group = static_cast<std::int16_t>(group);
        return true;
    }

    // Checks that the outline turns the same way at each corner, in either winding order. For the
    // square (0,0), (2,0), (2,2), (0,2) each cross product is 4, so the signs agree, and `area`
    // sums to 8, twice the real area. A dent in the outline gives one corner the opposite sign and
    // ends the loop with false.
    static bool convex(const std::vector<engine::Vec2>& pts) {
        const std::size_t n = pts.size();
        int sign = 0;
        double area = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& a = pts[i];
            // The modulo wraps past the end, so the edge that closes the outline and its two
            // corners are tested as well.
            const auto& b = pts[(i + 1) % n];
            const auto& c = pts[(i + 2) % n];
            // Computed in double, since subtracting and multiplying floats of similar size would
            // lose the small differences that the next test looks at.
            double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
            if (std::fabs(cross) < 1e-6) return false;  // collinear or repeated points
            int s = cross > 0 ? 1 : -1;
            if (sign == 0) sign = s;
            else if (s != sign) return false;
            // Sums the shoelace terms; the sign depends on the winding, hence the fabs() below.
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        return std::fabs(area) > 1e-3;
    }

    // Reads the shape name first, as it decides which geometry members are needed. Members that
    // belong to another shape are not looked at, so a "radius" on a box is silently ignored. The
    // material and filter members at the end apply to all three shapes.
    bool fixture(const Value& v, const std::string& path, FixtureDef& out) {
        if (!v.IsObject()) return fail(path, "not an object");
        std::string shape;
        if (!string(v, "shape", path, shape, true)) return false;
        if (shape == "box") {
            out.shape = ShapeType::Box;
            // The presence test is separate because size() treats an absent member as success;
            // without it the message would say "not above zero" instead of "missing".
            if (!v.HasMember("size")) return fail(path + ".size", "missing");
            if (!size(v, "size", path, out.size)) return false;
            if (out.size.width <= 0 || out.size.height <= 0) return fail(path + ".size", "not above zero");
            if (!vec(v, "center", path, out.center) || !number(v, "angle", path, out.angle)) return false;
        } else if (shape == "circle") {
            out.shape = ShapeType::Circle;
            if (!v.HasMember("radius")) return fail(path + ".radius", "missing");
            if (!number(v, "radius", path, out.radius)) return false;
            if (out.radius <= 0) return fail(path + ".radius", "not above zero");
            if (!vec(v, "center", path, out.center)) return false;
        } else if (shape == "polygon") {
            out.shape = ShapeType::Polygon;
            auto m = v.FindMember("points");
            if (m == v.MemberEnd() || !m->value.IsArray()) return fail(path + ".points", "missing list");
            // Box2D polygons hold at most 8 vertices by default, and fewer than 3 points enclose
            // nothing.
            if (m->value.Size() < 3 || m->value.Size() > 8) return fail(path + ".points", "needs 3 to 8 points");
            for (rapidjson::SizeType i = 0; i < m->value.Size(); ++i) {
                engine::Vec2 p;
                if (!pair(m->value[i], path + ".points[" + std::to_string(i) + "]", p.x, p.y)) return false;
                out.points.push_back(p);
            }
            // Needs the full list, because each corner is judged together with its neighbours, so
            // it can't be done while the points are read.
            if (!convex(out.points)) return fail(path + ".points", "not a convex polygon");
        } else {
            return fail(path + ".shape", "unknown shape \"" + shape + "\" (box, circle or polygon)");
        }
        // Absent members keep the struct's defaults, such as density 1 and friction 0.2. The sign
        // checks follow, since number() only tests the type and the float range.
        if (!number(v, "density", path, out.density) || !number(v, "friction", path, out.friction) ||
            !number(v, "restitution", path, out.restitution) || !boolean(v, "sensor", path, out.sensor) ||
            !filter(v, path, out.filter))
            return false;
        if (out.density < 0) return fail(path + ".density", "negative");
        if (out.friction < 0) return fail(path + ".friction", "negative");
        if (out.restitution < 0) return fail(path + ".restitution", "negative");
        return true;
    }

    bool body(const Value& v, const std::string& path, BodyDef& out) {
        if (!v.IsObject()) return fail(path, "not an object");
        // An absent "type" goes through the same comparison as a written one and ends up dynamic;
        // an empty string matches no kind and is refused.
        std::string type = "dynamic";
        if (!string(v, "type", path, type, false)) return false;
        if (type == "static") out.type = BodyType::Static;
        else if (type == "kinematic") out.type = BodyType::Kinematic;
        else if (type == "dynamic") out.type = BodyType::Dynamic;
        else return fail(path + ".type", "unknown body type \"" + type + "\"");
        if (!boolean(v, "fixedRotation", path, out.fixedRotation) || !boolean(v, "bullet", path, out.bullet) ||
            !boolean(v, "awake", path, out.awake) || !number(v, "gravityScale", path, out.gravityScale) ||
            !number(v, "linearDamping", path, out.linearDamping) ||
            !number(v, "angularDamping", path, out.angularDamping))
            return false;
        auto m = v.FindMember("fixtures");
        // A body without fixtures is an error, not an empty body; a sprite that needs no physics
        // leaves out "body" altogether.
        if (m == v.MemberEnd() || !m->value.IsArray() || m->value.Empty())
            return fail(path + ".fixtures", "missing or empty list");
        for (rapidjson::SizeType i = 0; i < m->value.Size(); ++i) {
            FixtureDef f;
            if (!fixture(m->value[i], path + ".fixtures[" + std::to_string(i) + "]", f)) return false;
            out.fixtures.push_back(std::move(f));
        }
        return true;
    }

    // `named`: the unique name comes from the member key (sheets) instead of "name".
    bool sprite(const Value& v, const std::string& path, SpriteDef& out, const std::string* named) {
        if (!v.IsObject()) return fail(path, "not an object");
        // For a sheet's sprite the member key wins, and a "name" member inside the object is not
        // read.
        if (named) out.name = *named;
        else if (!string(v, "name", path, out.name, true)) return false;
        if (!string(v, "frame", path, out.frame, true) || !size(v, "size", path, out.size) ||
            !vec(v, "position", path, out.position) || !number(v, "rotation", path, out.rotation))
            return false;
        // Longs again, loaded with the defaults, so that an opacity of 256 is caught below instead
        // of wrapping to 0 in its 8-bit field.
        long tag = out.tag, depth = out.depth, opacity = out.opacity;
        if (!integer(v, "tag", path, tag) || !integer(v, "depth", path, depth) ||
            !integer(v, "opacity", path, opacity) || !boolean(v, "visible", path, out.visible))
            return false;
        if (opacity < 0 || opacity > 255) return fail(path + ".opacity", "not 0 to 255");
        out.tag = static_cast<int>(tag);
        out.depth = static_cast<int>(depth);
        out.opacity = static_cast<std::uint8_t>(opacity);
        // Scale may be one number for both axes or a pair: 0.5 gives (0.5, 0.5), and [1, 2]
        // stretches only the height. Both forms meet the same test afterwards, so a negative scale
        // can't be used to mirror a sprite.
        auto s = v.FindMember("scale");
        if (s != v.MemberEnd()) {
            if (s->value.IsNumber()) {
                if (!asFloat(s->value, out.scale.x)) return fail(path + ".scale", "out of range");
                out.scale.y = out.scale.x;
            } else if (!pair(s->value, path + ".scale", out.scale.x, out.scale.y)) {
                return false;
            }
            if (!(out.scale.x > 0) || !(out.scale.y > 0)) return fail(path + ".scale", "not above zero");
        }
        auto b = v.FindMember("body");
        if (b != v.MemberEnd()) {
            // Built apart and moved in once complete; a sprite without the member keeps an empty
            // optional, which is how later code can tell it has no body.
            BodyDef def;
            if (!body(b->value, path + ".body", def)) return false;
            out.body = std::move(def);
        }
        return true;
    }

    // Serves both the top level of a level file, where `path` is empty, and a single sheet. Frame
    // names are only checked for being non-empty strings; whether an atlas has them is not tested
    // here.
    bool animations(const Value& obj, const std::string& path, std::map<std::string, AnimationDef>& out) {
        auto m = obj.FindMember("animations");
        if (m == obj.MemberEnd()) return true;
        const std::string p = path + ".animations";
        if (!m->value.IsObject()) return fail(p, "not an object");
        for (auto& entry : m->value.GetObject()) {
            AnimationDef a;
            a.name.assign(entry.name.GetString(), entry.name.GetStringLength());
            const std::string ap = p + "." + a.name;
            if (!entry.value.IsObject()) return fail(ap, "not an object");
            auto frames = entry.value.FindMember("frames");
            if (frames == entry.value.MemberEnd() || !frames->value.IsArray() || frames->value.Empty())
                return fail(ap + ".frames", "missing or empty list");
            for (auto& f : frames->value.GetArray()) {
                if (!f.IsString() || f.GetStringLength() == 0) return fail(ap + ".frames", "not a list of frame names");
                a.frames.emplace_back(f.GetString(), f.GetStringLength());
            }
            if (!number(entry.value, "delay", ap, a.delay) || !boolean(entry.value, "loop", ap, a.loop)) return false;
            // The delay is in seconds per frame, so zero or less would give a frame no duration.
            if (!(a.delay > 0)) return fail(ap + ".delay", "not above zero");
            // std::move() is only a cast here, so the name is still intact when it is used as the
            // key. If the JSON repeats an animation name, the later entry replaces the earlier
            // one.
            out[a.name] = std::move(a);
        }
        return true;
    }

    bool ratio(const Value& root, float& out) {
        if (!number(root, "ratio", "", out)) return false;
        // Zero must be refused because converting points to meters divides by this ratio. number()
        // was given an empty path, so both errors name the member as ".ratio".
        if (!(out > 0)) return fail(".ratio", "not above zero");
        return true;
    }

private:
    std::string label_;
    // Empty for as long as no rule has been broken.
    std::string error_;
};

// Logs its own failures, because they come before a Reader exists, so callers just return an empty
// result.
bool parseDocument(rapidjson::Document& doc, const std::string& text, const std::string& label) {
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        engine::logWarning("levelkit: refused \"%s\": not valid JSON (at byte %zu)", label.c_str(),
                    static_cast<std::size_t>(doc.GetErrorOffset()));
        return false;
    }
    // Valid JSON may also be a list or a bare number, and the member lookups that follow are only
    // allowed on an object.
    if (!doc.IsObject()) {
        engine::logWarning("levelkit: refused \"%s\": the top level is not an object", label.c_str());
        return false;
    }
    return true;
}

// Logs when the file can't be read, so the callers add no second line.
std::optional<std::string> readAsset(const std::string& name) {
    auto data = engine::FileUtils::shared().getFileData(name);
    if (!data) engine::logWarning("levelkit: cannot read \"%s\"", name.c_str());
    return data;
}

} // namespace

// Walks layers, then their batches and sprites, with `ok` as the one control variable: each step
// runs only while it is true, and the loops test it too. A definition is moved into its parent
// only after it passed in full, and failures lead to the single report near the end.
std::optional<LevelDef> parseLevel(const std::string& text, const std::string& label) {
    rapidjson::Document doc;
    if (!parseDocument(doc, text, label)) return std::nullopt;
    Reader r(label);
    LevelDef level;
    // One set for the whole file: layers, batches and sprites share it, so a sprite can't take the
    // name of a layer even though they are looked up separately. Animation names are not entered.
    std::set<std::string> names;
    // insert() reports false in `second` when the name is already present. Callers run this after
    // the name was read, so an empty name has been refused by then.
    auto checkName = [&](const std::string& name, const std::string& path) {
        if (!names.insert(name).second) return r.fail(path + ".name", "unique name \"" + name + "\" used twice");
        return true;
    };
    bool ok = r.ratio(doc, level.pointsPerMeter);
    // Joints belong to the code that drives the level, so a file may not bring any.
    if (ok && doc.HasMember("joints")) ok = r.fail(".joints", "joints are made by the game, not by level files");
    // The iterator may be the end marker; it is dereferenced only while `ok` holds, which the next
    // test ties to a non-empty list.
    auto layers = doc.FindMember("layers");
    if (ok && (layers == doc.MemberEnd() || !layers->value.IsArray() || layers->value.Empty()))
        ok = r.fail(".layers", "missing or empty list");
    for (rapidjson::SizeType i = 0; ok && i < layers->value.Size(); ++i) {
        const Value& lv = layers->value[i];
        const std::string lp = ".layers[" + std::to_string(i) + "]";
        LayerDef layer;
        long depth = 0;
        // The break is needed besides `ok`, because the rest of the loop body looks up members and
        // that requires an object.
        if (!lv.IsObject()) { ok = r.fail(lp, "not an object"); break; }
        // The order matters: the name must be read before checkName() can record it. As this
        // happens before the contents are read, a sprite that repeats its own layer's name is the
        // one reported.
        ok = r.string(lv, "name", lp, layer.name, true) && r.integer(lv, "depth", lp, depth) &&
             checkName(layer.name, lp);
        layer.depth = static_cast<int>(depth);
        auto batches = lv.FindMember("batches");
        if (ok && batches != lv.MemberEnd()) {
            if (!batches->value.IsArray()) ok = r.fail(lp + ".batches", "not a list");
            for (rapidjson::SizeType j = 0; ok && j < batches->value.Size(); ++j) {
                const Value& bv = batches->value[j];
                const std::string bp = lp + ".batches[" + std::to_string(j) + "]";
                BatchDef batch;
                long bdepth = 0;
                // Leaves only the batch loop; `ok` is false by then, so the layer is not stored
                // and the outer loop ends as well.
                if (!bv.IsObject()) { ok = r.fail(bp, "not an object"); break; }
                ok = r.string(bv, "name", bp, batch.name, true) && r.string(bv, "atlas", bp, batch.atlas, true) &&
                     r.integer(bv, "depth", bp, bdepth) && checkName(batch.name, bp);
                batch.depth = static_cast<int>(bdepth);
                auto sprites = bv.FindMember("sprites");
                if (ok && sprites != bv.MemberEnd()) {
                    if (!sprites->value.IsArray()) ok = r.fail(bp + ".sprites", "not a list");
                    for (rapidjson::SizeType k = 0; ok && k < sprites->value.Size(); ++k) {
                        SpriteDef s;
                        const std::string sp = bp + ".sprites[" + std::to_string(k) + "]";
                        // The null argument makes sprite() read the name from the object, since
                        // list items have no key.
                        ok = r.sprite(sprites->value[k], sp, s, nullptr) && checkName(s.name, sp);
                        if (ok) batch.sprites.push_back(std::move(s));
                    }
                }
                if (ok) layer.batches.push_back(std::move(batch));
            }
        }
        // Loose sprites go through the same checks as batched ones but are stored on the layer
        // itself, which keeps the file order within each list.
        auto sprites = lv.FindMember("sprites");
        if (ok && sprites != lv.MemberEnd()) {
            if (!sprites->value.IsArray()) ok = r.fail(lp + ".sprites", "not a list");
            for (rapidjson::SizeType k = 0; ok && k < sprites->value.Size(); ++k) {
                SpriteDef s;
                const std::string sp = lp + ".sprites[" + std::to_string(k) + "]";
                ok = r.sprite(sprites->value[k], sp, s, nullptr) && checkName(s.name, sp);
                if (ok) layer.sprites.push_back(std::move(s));
            }
        }
        if (ok) level.layers.push_back(std::move(layer));
    }
    if (ok) ok = r.animations(doc, "", level.animations);
    if (!ok) {
        r.report();
        return std::nullopt;
    }
    return level;
}

// Sheets and sprites are object members here, so their names come from the keys and no uniqueness
// check is made. The same sprite name may appear in two sheets, and a key repeated within one
// object replaces the earlier entry.
std::optional<SpriteFileDef> parseSpriteFile(const std::string& text, const std::string& label) {
    rapidjson::Document doc;
    if (!parseDocument(doc, text, label)) return std::nullopt;
    Reader r(label);
    SpriteFileDef file;
    bool ok = r.ratio(doc, file.pointsPerMeter);
    auto sheets = doc.FindMember("sheets");
    if (ok && (sheets == doc.MemberEnd() || !sheets->value.IsObject() || sheets->value.ObjectEmpty()))
        ok = r.fail(".sheets", "missing or empty object");
    // Guards the dereference of `sheets`, which may be the end marker if the test above failed.
    if (ok) {
        for (auto& entry : sheets->value.GetObject()) {
            SheetDef sheet;
            sheet.name.assign(entry.name.GetString(), entry.name.GetStringLength());
            const std::string sp = ".sheets." + sheet.name;
            if (!entry.value.IsObject()) { ok = r.fail(sp, "not an object"); break; }
            ok = r.string(entry.value, "atlas", sp, sheet.atlas, true);
            auto sprites = entry.value.FindMember("sprites");
            // The "sprites" object must be present but may be empty, which allows a sheet that
            // only carries animations.
            if (ok && (sprites == entry.value.MemberEnd() || !sprites->value.IsObject()))
                ok = r.fail(sp + ".sprites", "missing object");
            if (ok) {
                for (auto& se : sprites->value.GetObject()) {
                    // A named copy, because sprite() takes a pointer to a std::string, and the
                    // same text then serves as the map key, so key and unique name agree.
                    std::string name(se.name.GetString(), se.name.GetStringLength());
                    SpriteDef s;
                    ok = r.sprite(se.value, sp + ".sprites." + name, s, &name);
                    // Leaves the sprite loop only; the `ok` tests after it skip the animations and
                    // end the sheet loop before this sheet is stored.
                    if (!ok) break;
                    sheet.sprites[name] = std::move(s);
                }
            }
            if (ok) ok = r.animations(entry.value, sp, sheet.animations);
            if (!ok) break;
            file.sheets[sheet.name] = std::move(sheet);
        }
    }
    if (!ok) {
        r.report();
        return std::nullopt;
    }
    return file;
}

// The asset name doubles as the label, so a refusal in the log names the file the caller asked
// for. An empty result can mean unreadable or invalid, and only the log tells which.
std::optional<LevelDef> readLevelFile(const std::string& name) {
    auto text = readAsset(name);
    if (!text) return std::nullopt;
    return parseLevel(*text, name);
}

// Follows the same path as readLevelFile(), with the sprite-sheet rules.
std::optional<SpriteFileDef> readSpriteFile(const std::string& name) {
    auto text = readAsset(name);
    if (!text) return std::nullopt;
    return parseSpriteFile(*text, name);
}

} // namespace levelkit
