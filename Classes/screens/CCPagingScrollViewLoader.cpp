/*
 * Lets the designer reader build CCPagingScrollView nodes: loader() hands out an autoreleased
 * loader, creation goes through the view's own create(), and nodes of other types are refused.
 */
#include "screens/CCPagingScrollViewLoader.h"

#include "screens/CCPagingScrollView.h"

CCPagingScrollViewLoader* CCPagingScrollViewLoader::loader() {
    auto* loader = new CCPagingScrollViewLoader();
    loader->autorelease();
    return loader;
}

engine::Node* CCPagingScrollViewLoader::createNode(engine::Node*, engine::DesignerReader&) {
    return CCPagingScrollView::create();
}

bool CCPagingScrollViewLoader::acceptsNode(engine::Node* node) const {
    return dynamic_cast<CCPagingScrollView*>(node) != nullptr;
}
