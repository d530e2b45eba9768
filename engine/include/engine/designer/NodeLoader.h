#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/designer/PropertySet.h"

namespace engine {

class DesignerReader;
class Node;

// Makes and fills the nodes of one kind in a designer file. A custom class
// registers a loader that derives from the standard loader of its base kind and
// overrides createNode to make the game's class; the standard loader then fills
// the kind's properties. Each loader's static loader() returns a new loader.
class NodeLoader : public Ref {
public:
    static NodeLoader* loader();

    // The kind this loader fills ("Node", "Layer", "Sprite", ...).
    virtual const char* kindName() const { return "Node"; }
    // A new, autoreleased node. Custom loaders return their class here.
    virtual Node* createNode(Node* parent, DesignerReader& reader);
    // Whether `node` is of the kind this loader fills (custom nodes must be).
    virtual bool acceptsNode(Node* node) const;
    // The kind-specific "properties" object of the node's entry.
    virtual void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader);
    // Where the entry's children go (a scroll view puts them in its container).
    virtual Node* childParent(Node* node) { return node; }

protected:
    NodeLoader() = default;
};

class LayerLoader : public NodeLoader {
public:
    static LayerLoader* loader();
    const char* kindName() const override { return "Layer"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;

protected:
    LayerLoader() = default;
};

class LayerColorLoader : public LayerLoader {
public:
    static LayerColorLoader* loader();
    const char* kindName() const override { return "LayerColor"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;

protected:
    LayerColorLoader() = default;
};

class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* loader();
    const char* kindName() const override { return "Sprite"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    SpriteLoader() = default;
};

class LabelBMFontLoader : public NodeLoader {
public:
    static LabelBMFontLoader* loader();
    const char* kindName() const override { return "LabelBMFont"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    LabelBMFontLoader() = default;
};

class LabelTTFLoader : public NodeLoader {
public:
    static LabelTTFLoader* loader();
    const char* kindName() const override { return "LabelTTF"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    LabelTTFLoader() = default;
};

class MenuLoader : public LayerLoader {
public:
    static MenuLoader* loader();
    const char* kindName() const override { return "Menu"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    MenuLoader() = default;
};

class MenuItemImageLoader : public NodeLoader {
public:
    static MenuItemImageLoader* loader();
    const char* kindName() const override { return "MenuItemImage"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    MenuItemImageLoader() = default;
};

class ProgressTimerLoader : public NodeLoader {
public:
    static ProgressTimerLoader* loader();
    const char* kindName() const override { return "ProgressTimer"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    ProgressTimerLoader() = default;
};

class ScrollViewLoader : public LayerLoader {
public:
    static ScrollViewLoader* loader();
    const char* kindName() const override { return "ScrollView"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;
    Node* childParent(Node* node) override;

protected:
    ScrollViewLoader() = default;
};

class EditBoxLoader : public NodeLoader {
public:
    static EditBoxLoader* loader();
    const char* kindName() const override { return "EditBox"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    EditBoxLoader() = default;
};

class ParticleSystemLoader : public NodeLoader {
public:
    static ParticleSystemLoader* loader();
    const char* kindName() const override { return "ParticleSystem"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;
    bool acceptsNode(Node* node) const override;
    void applyProperties(Node* node, const PropertySet& properties, DesignerReader& reader) override;

protected:
    ParticleSystemLoader() = default;
};

// A node whose content is another designer file ("file"), read with the same
// registry and owner; its timelines get a manager of their own.
class SubFileLoader : public NodeLoader {
public:
    static SubFileLoader* loader();
    const char* kindName() const override { return "SubFile"; }
    Node* createNode(Node* parent, DesignerReader& reader) override;

protected:
    SubFileLoader() = default;
};

} // namespace engine
