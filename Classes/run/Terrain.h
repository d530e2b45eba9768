#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Geometry.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"

class b2Body;
class b2World;
class TerrainListener;

namespace engine {
class Random;
class Texture2D;
} // namespace engine

// The rolling ground of a run. It reads the location's terrain file, lays a fixed
// start hill and then random hill templates plus a checkpoint piece chunk after
// chunk as the camera advances, builds cosine hills from the key points, two
// textured strips to draw them and a static Box2D body of edges to drive on.
// It never moves itself: the driving screen feeds it the camera's x.
class Terrain : public engine::Node {
public:
    static constexpr int kMaxStripVertices = 4000;
    static constexpr int kMaxBorderVertices = 1000;
    static constexpr int kGroundTag = 3;
    static constexpr int kSegmentWidth = 10;
    static constexpr int kChunkGap = 100;

    // Null if the node fails to initialise. The world is not owned.
    static Terrain* create(b2World* world);
    ~Terrain() override;

    // Loads "levels/location<n>.json" and builds the first ground.
    void setLocation(int location);
    // Same, from any terrain file the asset search paths find.
    void setTerrainFile(const std::string& file);
    // The camera's x; rebuilds only after a move of more than 0.15 window widths.
    void setOffSetX(float x);
    // Hands a hill key point to the driving screen for a roadside barrel.
    void addCargo(const engine::Vec2& point);

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

    // Wiring done by the level assembly.
    void setLayer(TerrainListener* layer) { layer_ = layer; }
    TerrainListener* getLayer() const { return layer_; }
    // Points per Box2D meter used for the ground body (the level's ratio).
    void setPointsPerMeter(float ratio) { ptmRatio_ = ratio > 0 ? ratio : ptmRatio_; }
    float getPointsPerMeter() const { return ptmRatio_; }
    // The random source hills and cargo draw from; defaults to the shared one.
    void setRandom(engine::Random* random);

    engine::Texture2D* getTerrainTexture() const { return terrainTexture_; }
    engine::Texture2D* getTopTexture() const { return topTexture_; }

    // Read access for the screen, debugging and tests.
    b2Body* getBody() const { return body_; }
    // Takes the ground body out of the world and forgets both, for an owner that
    // deletes the world while this node may still live on (its autorelease from
    // create() pending when a screen is torn down in the frame it was built).
    void leaveWorld();
    engine::Node* getGroundNode() const { return groundNode_; }
    const std::vector<engine::Vec2>& getKeyPoints() const { return keyPoints_; }
    int getHillEndX() const { return hillEndX_; }
    int getLevelLength() const { return levelLength_; }
    int getLevelIndex() const { return levelIndex_; }
    int getOffsetX() const { return offsetX_; }
    int getFromKeyPoint() const { return fromKeyPoint_; }
    int getToKeyPoint() const { return toKeyPoint_; }
    int getLastCargoX() const { return lastCargoX_; }
    int getHillVertexCount() const { return nHillVertices_; }
    int getBorderVertexCount() const { return nBorderVertices_; }
    const engine::Vec2* getBorderVertices() const { return borderVertices_.data(); }
    const engine::Vec2* getHillVertices() const { return hillVertices_.data(); }
    const engine::Vec2* getHillTexCoords() const { return hillTexCoords_.data(); }
    const engine::Vec2* getTopVertices() const { return topVertices_.data(); }
    const engine::Vec2* getTopTexCoords() const { return topTexCoords_.data(); }
    std::size_t getTemplateCount() const { return hillTemplates_.size(); }
    // Widths the texture coordinates repeat over (the textures' sizes in points).
    int terrainTextureWidth() const;
    int topTextureHeight() const;
    // Number of times the drawing arrays and the body were rebuilt.
    int getRebuildCount() const { return rebuildCount_; }

protected:
    Terrain();
    bool init(b2World* world);

private:
    using PointList = std::vector<engine::Vec2>;

    void loadDocument(const std::string& file);
    void loadTextures();
    void setTerrainTextures(engine::Texture2D* earth, engine::Texture2D* top);
    void layStartHill();
    void loadLevel(int n);
    void generateHills();
    void layCheckpointPiece();
    void resetVertices();
    void rebuildBody();
    bool readPointList(const rapidjson::Value& list, const char* what, PointList& out) const;
    static bool parsePoint(const rapidjson::Value& value, engine::Vec2& out);
    float windowWidth() const;
    void useFlatGround(const char* why);

    b2World* world_ = nullptr;
    TerrainListener* layer_ = nullptr;
    engine::Node* groundNode_ = nullptr;
    b2Body* body_ = nullptr;
    engine::Texture2D* terrainTexture_ = nullptr;
    engine::Texture2D* topTexture_ = nullptr;
    engine::Random* random_ = nullptr;
    float ptmRatio_ = 32.0f;

    rapidjson::Document document_;
    bool documentValid_ = false;
    bool flatGround_ = false;

    std::vector<engine::Vec2> keyPoints_;
    std::vector<PointList> hillTemplates_;
    int hillEndX_ = 0;
    int levelLength_ = 0;
    int levelIndex_ = 1;
    bool loadingLevel_ = false;
    int offsetX_ = 0;
    int fromKeyPoint_ = 0;
    int toKeyPoint_ = 0;
    int prevFromKeyPoint_ = -1;
    int prevToKeyPoint_ = -1;
    int lastCargoX_ = 0;
    int rebuildCount_ = 0;
    bool overflowLogged_ = false;

    std::array<engine::Vec2, kMaxStripVertices> hillVertices_;
    std::array<engine::Vec2, kMaxStripVertices> hillTexCoords_;
    std::array<engine::Vec2, kMaxStripVertices> topVertices_;
    std::array<engine::Vec2, kMaxStripVertices> topTexCoords_;
    int nHillVertices_ = 0;
    std::array<engine::Vec2, kMaxBorderVertices> borderVertices_;
    int nBorderVertices_ = 0;

    // A strip's vertices as drawn, in node space, built from the arrays above.
    struct Strip {
        std::vector<engine::Vertex> vertices;
        int builtFor = -1;  // the rebuild they were built for
        engine::Color4B colour;
    };
    Strip hillStrip_, topStrip_;
    // Scratch for one strip handed to the renderer, kept to avoid reallocating.
    std::vector<engine::Vertex> drawScratch_;
};
