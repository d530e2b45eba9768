#pragma once
#include "engine/designer/NodeLoader.h"

// Makes the "CCPagingScrollView" nodes of designer files; the scroll view's
// own properties are read as for the engine's scroll view.
class CCPagingScrollViewLoader : public engine::ScrollViewLoader {
public:
    static CCPagingScrollViewLoader* loader();
    engine::Node* createNode(engine::Node* parent, engine::DesignerReader& reader) override;
    bool acceptsNode(engine::Node* node) const override;

protected:
    CCPagingScrollViewLoader() = default;
};
