#pragma once
#include <map>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class NodeLoader;

// Loaders by class name. A fresh registry knows the standard kinds: Node, Layer,
// LayerColor, Sprite, LabelBMFont, LabelTTF, Menu, MenuItemImage, ProgressTimer,
// ScrollView, EditBox, ParticleSystem and SubFile.
class LoaderRegistry : public Ref {
public:
    static LoaderRegistry* create();
    ~LoaderRegistry() override;

    // Takes a reference to the loader; replaces one registered under the name.
    void registerLoader(const std::string& className, NodeLoader* loader);
    void unregisterLoader(const std::string& className);
    NodeLoader* getLoader(const std::string& className) const;

private:
    LoaderRegistry() = default;
    std::map<std::string, NodeLoader*> loaders_;
};

} // namespace engine
