#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/designer/DesignerBinding.h"

namespace engine {

class LoaderRegistry;
class Node;
class NodeLoader;
class PropertySet;
class TimelineManager;

// Reads designer files (*.ccbi, JSON; see docs/formats.md) into node trees.
// Named nodes are handed to the member binding of the file's root or owner,
// menu items ask the same for their handlers, and every node that listens is
// told when it and its children are done. The file's timelines go to one
// TimelineManager, kept by the root node, which starts the auto-play timeline.
class DesignerReader : public Ref {
public:
    static DesignerReader* create(LoaderRegistry* registry);
    ~DesignerReader() override;

    // The root node (autoreleased), or null with a log line when the file is
    // missing or malformed. `parentSize` sizes percent layouts of the root
    // (the window size when zero).
    Node* readNodeGraphFromFile(const std::string& file, Ref* owner = nullptr, const Size& parentSize = Size());
    Node* readNodeGraphFromString(const std::string& json, const std::string& what, Ref* owner = nullptr,
                                  const Size& parentSize = Size());

    // The timeline manager of the last file read (also the root's user object).
    TimelineManager* getAnimationManager() const { return manager_; }
    TimelineManager* getTimelineManager() const { return manager_; }
    LoaderRegistry* getRegistry() const { return registry_; }
    Ref* getOwner() const { return owner_; }
    Node* getRootNode() const { return root_; }
    const std::string& getCurrentFile() const { return file_; }

    // For loaders: the handler for a menu item's "handler" entry ({"name",
    // "target": "root" | "owner"}), or none.
    MenuHandler resolveMenuHandler(const PropertySet& handler);
    // For loaders: an image by sprite-frame name (when "frame" or a cached frame
    // name) or file.
    Node* makeImageNode(const PropertySet& image);

private:
    explicit DesignerReader(LoaderRegistry* registry);
    Node* readNode(const void* json, Node* parent, const Size& parentSize);
    void readTimelines(const void* nodeJson, Node* node, const Size& parentSize, Vec2 positionOrigin,
                       const std::string& positionType);
    Ref* bindingTarget(const std::string& target) const;
    void reset();

    LoaderRegistry* registry_ = nullptr;
    Ref* owner_ = nullptr;
    Node* root_ = nullptr;
    TimelineManager* manager_ = nullptr;
    std::string file_;
    std::vector<std::string> timelineNames_;
    int depth_ = 0;  // sub-file nesting, to stop a file including itself
};

} // namespace engine
