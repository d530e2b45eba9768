#pragma once
#include "engine/scene/Node.h"

namespace engine {

// The root of what the director shows; it spans the visible design area.
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene();
};

} // namespace engine
