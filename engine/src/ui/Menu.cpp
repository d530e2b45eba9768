/*
 * Turns touches into presses of the button items held as children of a layer. Entering the stage
 * registers the menu with the director's touch dispatcher, and leaving it unregisters and drops a
 * press in progress. A touch that begins on a visible, enabled item stores it, retained, in
 * pressed_, and the item is activated only if the touch also ends on it. Two helpers lay the
 * children out in a column or row centred on the menu's origin.
 */
#include "engine/ui/Menu.h"

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/ui/MenuItem.h"

namespace engine {

namespace {
TouchDispatcher& dispatcher() { return Director::shared().getTouchDispatcher(); }
} // namespace

Menu* Menu::create() {
    auto* menu = new Menu();
    menu->autorelease();
    return menu;
}

Menu::Menu() { setContentSize(Director::shared().getWinSize()); }

Menu::~Menu() {
    dispatcher().removeDelegate(delegateKey());
    setRetained(pressed_, static_cast<MenuItem*>(nullptr));
}

void Menu::setTouchPriority(int priority) {
    touchPriority_ = priority;
    if (isRegistered()) dispatcher().setPriority(priority, delegateKey());
}

void Menu::registerTouches() {
    // The check keeps a repeated call from adding the same delegate twice.
    if (!isRegistered()) dispatcher().addTargetedDelegate(delegateKey(), touchPriority_, true);
}

void Menu::unregisterTouches() {
    dispatcher().removeDelegate(delegateKey());
    // A press cut short here gets no activation, so the highlight has to come off now.
    if (pressed_) pressed_->unselected();
    setRetained(pressed_, static_cast<MenuItem*>(nullptr));
}

bool Menu::isRegistered() const {
    return dispatcher().hasDelegate(static_cast<const TargetedTouchDelegate*>(this));
}

void Menu::onEnter() {
    Layer::onEnter();
    registerTouches();
}

void Menu::onExit() {
    unregisterTouches();
    Layer::onExit();
}

MenuItem* Menu::itemAt(const Vec2& world) const {
    const auto& children = getChildren();
    // Topmost first: later children draw above earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // Refusing a touch while an item is pressed limits the menu to one press at a time.
    if (!enabled_ || !isRunning() || !isVisibleInTree() || pressed_) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    setRetained(pressed_, item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    MenuItem* item = itemAt(touch->getLocation());
    // Both can be null, hence the test below. A finger that slid off and came back highlights the
    // item again.
    if (item == pressed_) {
        if (pressed_ && !pressed_->isSelected()) pressed_->selected();
        return;
    }
    // Keep the pressed item, but show it selected only while the finger is on it.
    if (pressed_ && pressed_->isSelected() && !item) pressed_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    MenuItem* item = pressed_;
    if (!item) return;
    // This reference keeps the item alive through its handler. pressed_ is cleared before
    // activate() because a handler that takes the menu off the stage runs unregisterTouches(),
    // which must find no press left.
    item->retain();
    pressed_->release();
    pressed_ = nullptr;
    item->unselected();
    if (item->containsWorldPoint(touch->getLocation()) && item->isEnabled() && item->isVisibleInTree())
        item->activate();
    item->release();
}

void Menu::onTouchCancelled(Touch*) {
    if (pressed_) pressed_->unselected();
    setRetained(pressed_, static_cast<MenuItem*>(nullptr));
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding leaves gaps only between items. Two items 40 high with padding
    // 10 give -10 + 50 + 50 = 90, so y starts at 45 and the positions are 25 and -25.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    // Runs rightwards from the left edge, whereas the column runs down from its top.
    float x = -width / 2;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace engine

