#include "shell/FieldFocus.h"

#include "engine/ui/EditBox.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

engine::MenuItem* FieldFocus::makeFocusable(engine::EditBox* box, const std::string& name) {
    if (!box || !box->getParent()) return nullptr;
    engine::MenuItem* item = engine::MenuItem::create([box](engine::Ref*) { box->attachWithIME(); });
    item->setName(name);
    // The field itself, for scripts and tests that read what it holds.
    if (box->getName().empty()) box->setName(name + "Box");
    item->setHandlerName(name);
    const engine::Size& size = box->getContentSize();
    item->setContentSize(size);
    // Centred where the box is centred, whatever its anchor.
    const engine::Vec2 anchor = box->getAnchorPoint();
    item->setPosition(engine::Vec2(box->getPositionX() + (0.5f - anchor.x) * size.width,
                                   box->getPositionY() + (0.5f - anchor.y) * size.height));
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2(0, 0));
    menu->addChild(item);
    box->getParent()->addChild(menu, box->getLocalZOrder() - 1);
    return item;
}
