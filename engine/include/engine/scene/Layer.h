#pragma once
#include "engine/scene/Node.h"

namespace engine {

// A full-screen container; screens derive from it.
class Layer : public Node {
public:
    static Layer* create();

protected:
    Layer();
};

} // namespace engine
