#include "run/Terrain.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "run/TerrainListener.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace {
// Ground used when the terrain file cannot give any: flat at this height, so a
// truck placed by its level file still lands on something it can drive on.
constexpr int kFlatY = 100;
constexpr int kFlatStartWidth = 800;
constexpr int kFlatTemplateWidth = 500;
// A chunk length to fall back on when the file never gave one; without it every
// chunk would be just the 100-point gap and a fence.
constexpr int kFallbackLevelLength = 2000;
constexpr int kLongestLevelLength = 1000000;
// Texture sizes assumed while a texture is missing, so texture coordinates stay finite.
constexpr int kFallbackEarthWidth = 256;
constexpr int kFallbackTopHeight = 32;

// The ground collides with the truck body, the riding cargo and the police car.
constexpr std::uint16_t kGroundCategory = 0x0001;
constexpr std::uint16_t kGroundMask = 0x0016;
constexpr std::int16_t kGroundGroup = 3;
} // namespace

Terrain* Terrain::create(b2World* world) {
    auto* terrain = new Terrain();
    if (!terrain->init(world)) {
        delete terrain;
        return nullptr;
    }
    terrain->autorelease();
    return terrain;
}

Terrain::Terrain() = default;

bool Terrain::init(b2World* world) {
    if (!world) {
        engine::log("Terrain: no physics world given");
        return false;
    }
    world_ = world;
    setAnchorPoint({0, 0});
    setPosition({0, 0});
    groundNode_ = engine::Node::create();
    groundNode_->retain();
    groundNode_->setTag(kGroundTag);
    groundNode_->setName("ground");
    drawScratch_.reserve(kMaxStripVertices);
    return true;
}

Terrain::~Terrain() {
    // The body stays in the world until the world goes, but nothing in it may point
    // at the ground node once that is released.
    if (body_) {
        body_->GetUserData().pointer = 0;
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
    }
    if (groundNode_) groundNode_->release();
    groundNode_ = nullptr;
    setTerrainTextures(nullptr, nullptr);
    world_ = nullptr;
    body_ = nullptr;
    layer_ = nullptr;
}

void Terrain::leaveWorld() {
    if (body_ && world_) {
        body_->GetUserData().pointer = 0;
        world_->DestroyBody(body_);
    }
    body_ = nullptr;
    world_ = nullptr;
}

void Terrain::loadTextures() {
    engine::Texture2D* earth = nullptr;
    engine::Texture2D* top = nullptr;
    if (documentValid_) {
        auto load = [this](const char* key) -> engine::Texture2D* {
            auto m = document_.FindMember(key);
            if (m == document_.MemberEnd() || !m->value.IsString()) {
                engine::log("Terrain: terrain file has no \"%s\" image", key);
                return nullptr;
            }
            engine::Texture2D* texture = engine::TextureCache::shared().addImage(m->value.GetString());
            if (!texture) return nullptr;
            // Both repeat: the earth across and down, the top band along the ground.
            texture->setLinearFilter(true);
            texture->setRepeat(true);
            return texture;
        };
        earth = load("terrain");
        top = load("terrainTop");
    }
    setTerrainTextures(earth, top);
}

void Terrain::setTerrainTextures(engine::Texture2D* earth, engine::Texture2D* top) {
    engine::setRetained(terrainTexture_, earth);
    engine::setRetained(topTexture_, top);
}

int Terrain::terrainTextureWidth() const {
    int w = terrainTexture_ ? static_cast<int>(terrainTexture_->getContentSize().width) : 0;
    return w > 0 ? w : kFallbackEarthWidth;
}

int Terrain::topTextureHeight() const {
    int h = topTexture_ ? static_cast<int>(topTexture_->getContentSize().height) : 0;
    return h > 0 ? h : kFallbackTopHeight;
}

void Terrain::setRandom(engine::Random* random) { random_ = random; }

float Terrain::windowWidth() const { return engine::Director::shared().getWinSize().width; }

void Terrain::setLocation(int location) {
    setTerrainFile("levels/location" + std::to_string(location) + ".json");
}

void Terrain::setTerrainFile(const std::string& file) {
    loadDocument(file);
    loadTextures();

    fromKeyPoint_ = toKeyPoint_ = 0;
    prevFromKeyPoint_ = prevToKeyPoint_ = -1;

    layStartHill();
    loadLevel(levelIndex_);
    generateHills();
    ++levelIndex_;

    resetVertices();
    if (!body_) rebuildBody();
}

void Terrain::useFlatGround(const char* why) {
    engine::log("Terrain: %s; laying flat ground", why);
    flatGround_ = true;
}

void Terrain::loadDocument(const std::string& file) {
    documentValid_ = false;
    auto data = engine::FileUtils::shared().getFileData(file);
    if (!data) {
        engine::logWarning("Terrain: cannot read terrain file \"%s\"", file.c_str());
        useFlatGround("no terrain file");
        return;
    }
    document_.Parse(data->c_str(), data->size());
    if (document_.HasParseError()) {
        engine::logWarning("Terrain: terrain file \"%s\" is not valid JSON (at byte %zu)", file.c_str(),
                    static_cast<std::size_t>(document_.GetErrorOffset()));
        useFlatGround("invalid terrain file");
        return;
    }
    if (!document_.IsObject() || !document_.HasMember("coords") || !document_["coords"].IsObject()) {
        engine::logWarning("Terrain: terrain file \"%s\" has no \"coords\" object", file.c_str());
        useFlatGround("invalid terrain file");
        return;
    }
    documentValid_ = true;
}

bool Terrain::parsePoint(const rapidjson::Value& value, engine::Vec2& out) {
    if (!value.IsString()) return false;
    std::string text(value.GetString(), value.GetStringLength());
    auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto comma2 = text.rfind(',');
    std::string xs = text.substr(0, comma);
    std::string ys = text.substr(comma2 + 1);
    char* end = nullptr;
    errno = 0;
    long x = std::strtol(xs.c_str(), &end, 10);
    if (end == xs.c_str() || errno == ERANGE) return false;
    errno = 0;
    long y = std::strtol(ys.c_str(), &end, 10);
    if (end == ys.c_str() || errno == ERANGE) return false;
    // Points far outside any landscape would overflow the integer ground ends.
    constexpr long kLimit = 100000000;
    if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

bool Terrain::readPointList(const rapidjson::Value& list, const char* what, PointList& out) const {
    out.clear();
    if (!list.IsArray()) {
        engine::log("Terrain: %s is not a list of points", what);
        return false;
    }
    for (const auto& item : list.GetArray()) {
        engine::Vec2 p;
        if (!parsePoint(item, p)) {
            engine::log("Terrain: %s has a point that is not \"x,y\"; skipped", what);
            continue;
        }
        out.push_back(p);
    }
    return !out.empty();
}

void Terrain::layStartHill() {
    const rapidjson::Value* start = nullptr;
    if (documentValid_) {
        const auto& coords = document_["coords"];
        if (coords.HasMember("start") && coords["start"].IsArray()) start = &coords["start"];
    }
    bool laid = false;
    if (start) {
        PointList points;
        for (const auto& inner : start->GetArray()) {
            if (!readPointList(inner, "a start hill piece", points)) continue;
            for (const auto& p : points) {
                keyPoints_.push_back(p);
                hillEndX_ = static_cast<int>(p.x);
                laid = true;
            }
        }
    }
    if (!laid) {
        if (documentValid_) useFlatGround("the terrain file has no start hill");
        keyPoints_.push_back({0, static_cast<float>(kFlatY)});
        keyPoints_.push_back({static_cast<float>(kFlatStartWidth), static_cast<float>(kFlatY)});
        hillEndX_ = kFlatStartWidth;
    }
}

void Terrain::loadLevel(int n) {
    if (!documentValid_) return;
    const std::string key = std::to_string(n);
    const auto& coords = document_["coords"];
    auto member = coords.FindMember(key.c_str());
    if (member != coords.MemberEnd() && member->value.IsArray()) {
        unsigned index = 0;
        for (const auto& inner : member->value.GetArray()) {
            PointList points;
            std::string what = "template " + std::to_string(index) + " of level chunk " + key;
            ++index;
            if (!readPointList(inner, what.c_str(), points)) continue;
            // A template without width would keep the ground end where it is and
            // the hill loop would never finish.
            if (points.back().x < 1) {
                engine::log("Terrain: %s has no width; skipped", what.c_str());
                continue;
            }
            hillTemplates_.push_back(std::move(points));
        }
    }
    auto length = document_.FindMember("levelLength");
    if (length != document_.MemberEnd() && length->value.IsObject()) {
        auto entry = length->value.FindMember(key.c_str());
        if (entry != length->value.MemberEnd() && entry->value.IsNumber()) {
            // The shipped chunks are a few thousand points long; a length past the
            // longest sound one (a damaged file) would lay hills without end.
            const double wanted = entry->value.GetDouble();
            levelLength_ = static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(kLongestLevelLength)));
            if (wanted > kLongestLevelLength)
                engine::log("Terrain: level chunk %s is %g points long; laying %d", key.c_str(), wanted,
                            kLongestLevelLength);
        }
    }
}

void Terrain::generateHills() {
    if (levelLength_ <= 0) {
        engine::log("Terrain: no length for level chunk %d; using %d", levelIndex_, kFallbackLevelLength);
        levelLength_ = kFallbackLevelLength;
    }
    if (hillTemplates_.empty() && !flatGround_) useFlatGround("no hill templates for level chunk 1");

    const long end = static_cast<long>(hillEndX_) + levelLength_;
    hillEndX_ += kChunkGap;
    engine::Random& random = random_ ? *random_ : engine::Random::shared();
    while (end > hillEndX_) {
        if (hillTemplates_.empty()) {
            // Flat continuation at the height the ground ended on.
            float y = keyPoints_.empty() ? static_cast<float>(kFlatY) : keyPoints_.back().y;
            keyPoints_.push_back({static_cast<float>(hillEndX_), y});
            keyPoints_.push_back({static_cast<float>(hillEndX_ + kFlatTemplateWidth), y});
            hillEndX_ += kFlatTemplateWidth;
            continue;
        }
        const PointList& hill = hillTemplates_[random.next() % hillTemplates_.size()];
        for (const auto& p : hill) keyPoints_.push_back({p.x + hillEndX_, p.y});
        hillEndX_ += static_cast<int>(hill.back().x);
    }
    layCheckpointPiece();
}

void Terrain::layCheckpointPiece() {
    if (!documentValid_) return;
    const auto& coords = document_["coords"];
    auto piece = coords.FindMember("checkpoint");
    if (piece == coords.MemberEnd() || !piece->value.IsArray()) return;
    for (const auto& inner : piece->value.GetArray()) {
        PointList points;
        if (!readPointList(inner, "the checkpoint piece", points)) continue;
        const int firstX = static_cast<int>(points.front().x) + hillEndX_;
        const int lastX = static_cast<int>(points.back().x);
        const float lastY = points.back().y;
        for (const auto& p : points) keyPoints_.push_back({p.x + hillEndX_, p.y});
        hillEndX_ += lastX;
        if (lastX > 0 && layer_)
            layer_->addCheckpoint({static_cast<float>(firstX + lastX / 2), lastY});
    }
}

void Terrain::setOffSetX(float x) {
    const double w = windowWidth();
    if (std::fabs(static_cast<double>(x) - offsetX_) <= 0.15 * w) return;
    offsetX_ = static_cast<int>(x);
    resetVertices();
    if (offsetX_ > hillEndX_ - 2 * w && !loadingLevel_) {
        loadingLevel_ = true;
        engine::log("loading level %i", levelIndex_);
        loadLevel(levelIndex_);
        generateHills();
        ++levelIndex_;
        loadingLevel_ = false;
    }
}

void Terrain::addCargo(const engine::Vec2& point) {
    if (layer_) layer_->addNewCargo(point);
}

void Terrain::resetVertices() {
    const int count = static_cast<int>(keyPoints_.size());
    if (count < 2) return;
    const float w = windowWidth();
    const float s = getScaleX() > 0 ? getScaleX() : 1.0f;

    while (fromKeyPoint_ + 1 < count && offsetX_ - w / 2 / s > keyPoints_[fromKeyPoint_ + 1].x)
        ++fromKeyPoint_;
    while (toKeyPoint_ < count - 1 && offsetX_ + 1.5f * w / s > keyPoints_[toKeyPoint_].x) ++toKeyPoint_;
    if (fromKeyPoint_ > 0) --fromKeyPoint_;

    if (fromKeyPoint_ == prevFromKeyPoint_ && toKeyPoint_ == prevToKeyPoint_) return;

    nHillVertices_ = 0;
    nBorderVertices_ = 0;
    const int earthWidth = terrainTextureWidth();
    const int topHeight = topTextureHeight();
    const float b = static_cast<float>(earthWidth);
    const float t = static_cast<float>(topHeight);
    engine::Random& random = random_ ? *random_ : engine::Random::shared();

    auto appendQuad = [&](engine::Vec2 a, engine::Vec2 q) {
        const int i = nHillVertices_;
        hillVertices_[i] = {a.x, 0};
        hillVertices_[i + 1] = {q.x, 0};
        hillVertices_[i + 2] = {a.x, a.y};
        hillVertices_[i + 3] = {q.x, q.y};
        hillTexCoords_[i] = {a.x / b, a.y / b};
        hillTexCoords_[i + 1] = {q.x / b, q.y / b};
        hillTexCoords_[i + 2] = {a.x / b, 0};
        hillTexCoords_[i + 3] = {q.x / b, 0};
        topVertices_[i] = {a.x, a.y - t};
        topVertices_[i + 1] = {q.x, q.y - t};
        topVertices_[i + 2] = {a.x, a.y};
        topVertices_[i + 3] = {q.x, q.y};
        topTexCoords_[i] = {a.x / b, 1};
        topTexCoords_[i + 1] = {q.x / b, 1};
        topTexCoords_[i + 2] = {a.x / b, 0};
        topTexCoords_[i + 3] = {q.x / b, 0};
        nHillVertices_ += 4;
    };

    // One border slot and one quad stay free for a flat closing piece, so a range
    // too wide for the arrays still ends in ground rather than a cliff.
    const int borderLimit = kMaxBorderVertices - 1;
    const int stripLimit = kMaxStripVertices - 4;
    bool full = false;

    for (int k = fromKeyPoint_; k < toKeyPoint_ && !full; ++k) {
        const engine::Vec2 p0 = keyPoints_[k];
        const engine::Vec2 p1 = keyPoints_[k + 1];
        const float width = p1.x - p0.x;
        int n = static_cast<int>(std::floor(width / kSegmentWidth));
        // A piece narrower than one segment still gets one, so the drawing has no hole.
        if (n == 0 && width > 0) n = 1;
        if (nBorderVertices_ + 1 > borderLimit) {
            full = true;
            break;
        }
        borderVertices_[nBorderVertices_++] = p0;
        if (n <= 0) continue;
        const float dx = width / n;
        const float da = std::numbers::pi_v<float> / n;
        const float mid = (p0.y + p1.y) / 2;
        const float amplitude = (p0.y - p1.y) / 2;
        engine::Vec2 a = p0;
        for (int j = 1; j <= n; ++j) {
            if (nBorderVertices_ + 1 > borderLimit || nHillVertices_ + 4 > stripLimit) {
                full = true;
                break;
            }
            engine::Vec2 q{p0.x + dx * j, mid + amplitude * std::cos(da * j)};
            borderVertices_[nBorderVertices_++] = q;
            appendQuad(a, q);
            a = q;
            if (p0.x > offsetX_ + 1.25f * w / s && p0.x > lastCargoX_) {
                if (random.next() % 100 <= 11) addCargo(p0);
                lastCargoX_ = static_cast<int>(p0.x);
            }
        }
    }

    if (full) {
        const engine::Vec2 last = borderVertices_[nBorderVertices_ - 1];
        const engine::Vec2 end{keyPoints_[toKeyPoint_].x, last.y};
        if (!overflowLogged_) {
            engine::log("Terrain: drawing arrays full at x %.0f; ground to x %.0f laid flat", last.x, end.x);
            overflowLogged_ = true;
        }
        if (end.x > last.x) {
            borderVertices_[nBorderVertices_++] = end;
            appendQuad(last, end);
        }
    }

    prevFromKeyPoint_ = fromKeyPoint_;
    prevToKeyPoint_ = toKeyPoint_;
    ++rebuildCount_;
    rebuildBody();
}

void Terrain::rebuildBody() {
    if (!world_) return;
    if (body_) {
        body_->GetUserData().pointer = 0;
        world_->DestroyBody(body_);
        body_ = nullptr;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0, 0);
    def.userData.pointer = reinterpret_cast<uintptr_t>(groundNode_);
    body_ = world_->CreateBody(&def);

    b2Fixture* last = nullptr;
    if (nBorderVertices_ > 0) {
        b2Vec2 from(borderVertices_[0].x / ptmRatio_, borderVertices_[0].y / ptmRatio_);
        for (int i = 1; i < nBorderVertices_; ++i) {
            b2Vec2 to(borderVertices_[i].x / ptmRatio_, borderVertices_[i].y / ptmRatio_);
            // Where two pieces meet the same point is laid twice; an edge of no
            // length has no normal and would give contacts a bogus one.
            if (b2DistanceSquared(from, to) < b2_linearSlop * b2_linearSlop) continue;
            b2EdgeShape edge;
            edge.SetTwoSided(from, to);
            b2FixtureDef fixture;
            fixture.shape = &edge;
            fixture.density = 0;
            fixture.userData.pointer = reinterpret_cast<uintptr_t>(groundNode_);
            last = body_->CreateFixture(&fixture);
            from = to;
        }
    }
    if (last) {
        b2Filter filter;
        filter.categoryBits = kGroundCategory;
        filter.maskBits = kGroundMask;
        filter.groupIndex = kGroundGroup;
        last->SetFilterData(filter);
    }
}

void Terrain::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
    if (nHillVertices_ < 4) return;
    // The arrays reach half a screen behind the camera and one and a half ahead,
    // for the ground body; only the quads that overlap the screen are drawn.
    int first = 0, end = nHillVertices_;
    if (nodeToWorld.b == 0 && nodeToWorld.c == 0 && nodeToWorld.a > 0) {
        const float left = -nodeToWorld.tx / nodeToWorld.a;
        const float right = (windowWidth() - nodeToWorld.tx) / nodeToWorld.a;
        // The quads (four vertices each) run left to right, so both ends are
        // found by halving: the first quad whose right edge reaches the screen's
        // left, and the last whose left edge is not past its right (at least one quad).
        int low = 0, high = nHillVertices_ / 4 - 1;
        while (low < high) {
            const int mid = (low + high) / 2;
            if (hillVertices_[4 * mid + 1].x < left) low = mid + 1;
            else high = mid;
        }
        first = 4 * low;
        high = nHillVertices_ / 4 - 1;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (hillVertices_[4 * mid].x > right) high = mid - 1;
            else low = mid;
        }
        end = 4 * (low + 1);
    }
    // Without its image a strip is drawn in a plain earth or grass colour.
    auto drawStrip = [&](engine::Texture2D* texture, engine::Color4B plain, Strip& strip, const engine::Vec2* vertices,
                         const engine::Vec2* texCoords) {
        const engine::TextureId id = texture ? texture->getName(renderer.backend()) : 0;
        const engine::Color4B colour = id ? engine::Color4B{255, 255, 255, 255} : plain;
        // The strip changes only with the arrays, so it is laid out in node space
        // once per rebuild.
        if (strip.builtFor != rebuildCount_ || strip.vertices.size() != static_cast<std::size_t>(nHillVertices_) ||
            !(strip.colour == colour)) {
            strip.vertices.resize(static_cast<std::size_t>(nHillVertices_));
            for (int i = 0; i < nHillVertices_; ++i)
                strip.vertices[static_cast<std::size_t>(i)] = {vertices[i].x, vertices[i].y, texCoords[i].x, texCoords[i].y, colour};
            strip.builtFor = rebuildCount_;
            strip.colour = colour;
        }
        const engine::BlendFunc blend = texture ? texture->getBlendFunc() : engine::BlendFunc::alphaPremultiplied();
        const engine::Vertex* in = strip.vertices.data() + first;
        const std::size_t n = static_cast<std::size_t>(end - first);
        if (nodeToWorld.a == 1 && nodeToWorld.b == 0 && nodeToWorld.c == 0 && nodeToWorld.d == 1) {
            // Only moved (the camera scrolls the layer): the backend adds the move
            // while drawing, x + tx as the full transform gives it, so the frame
            // writes none of the strip's vertices.
            renderer.addMovedStrip(id, blend, in, n, {nodeToWorld.tx, nodeToWorld.ty});
            return;
        }
        drawScratch_.resize(n);
        engine::Vertex* out = drawScratch_.data();
        if (nodeToWorld.b == 0 && nodeToWorld.c == 0) {
            // Scaled, never turned: the zero terms of the full transform add
            // nothing, so this gives the same numbers.
            const float a = nodeToWorld.a, d = nodeToWorld.d, tx = nodeToWorld.tx, ty = nodeToWorld.ty;
            std::copy(in, in + n, out);
            for (std::size_t i = 0; i < n; ++i) {
                out[i].x = a * out[i].x + tx;
                out[i].y = d * out[i].y + ty;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const engine::Vec2 p = nodeToWorld.apply({in[i].x, in[i].y});
                out[i] = {p.x, p.y, in[i].u, in[i].v, in[i].color};
            }
        }
        renderer.addStrip(id, blend, drawScratch_);
    };
    drawStrip(terrainTexture_, {120, 84, 52, 255}, hillStrip_, hillVertices_.data(), hillTexCoords_.data());
    drawStrip(topTexture_, {86, 150, 60, 255}, topStrip_, topVertices_.data(), topTexCoords_.data());
}
