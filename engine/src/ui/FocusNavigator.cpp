/*
 * Moves a focus between menu buttons by direction rather than by touch. refresh gathers the
 * reachable buttons from the node tree and keeps, restores or chooses the focused one; move
 * refreshes first and then looks for the nearest button that way. Buttons covered by an overlay
 * wait, retained, in covered_ so that focus can return to them. shown_ is separate from the focus
 * itself: a button can be focused without its outline being drawn.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/FocusScope.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ScrollView.h"

namespace engine {

namespace {

// Parents come before their children, in child order. A hidden node ends the walk for its whole
// subtree, so a visible menu inside it is not gathered.
void collectMenus(Node* node, std::vector<Menu*>& menus) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node); menu && menu->isEnabled() && menu->isRegistered())
        menus.push_back(menu);
    for (Node* child : node->getChildren()) collectMenus(child, menus);
}

// In world space, so buttons under different parents can be compared.
Vec2 centreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

} // namespace

// The closest scope wins, starting with the node itself; null when no ancestor is one.
FocusScope* FocusNavigator::scopeOf(const Node* node) {
    for (const Node* at = node; at; at = at->getParent())
        if (auto* scope = dynamic_cast<FocusScope*>(const_cast<Node*>(at))) return scope;
    return nullptr;
}

FocusNavigator::~FocusNavigator() { clear(); }

// Returns the usable buttons of the first priority tier that has some. If a menu at -200 has one
// usable button and a menu at -128 has three, only the one is returned; if the first has none, the
// three are.
std::vector<MenuItem*> FocusNavigator::candidates(Node* root) {
    std::vector<MenuItem*> items;
    if (!root) return items;
    std::vector<Menu*> menus;
    collectMenus(root, menus);
    // Of menus with equal priority the one drawn later is on top and tried first.
    std::reverse(menus.begin(), menus.end());
    // Lower values come first, and the stable sort keeps the reversed order among equals.
    std::stable_sort(menus.begin(), menus.end(),
                     [](const Menu* a, const Menu* b) { return a->getTouchPriority() < b->getTouchPriority(); });
    bool found = false;
    int tier = 0;
    for (Menu* menu : menus) {
        // tier means something only once a button was found, so empty menus never stop the search.
        if (found && menu->getTouchPriority() != tier) break;
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (!item || !item->isVisible() || !item->isEnabled()) continue;
            items.push_back(item);
            found = true;
            tier = menu->getTouchPriority();
        }
    }
    return items;
}

MenuItem* FocusNavigator::nearest(const MenuItem* from, const std::vector<MenuItem*>& items, Direction direction) {
    if (!from) return nullptr;
    Vec2 axis;
    switch (direction) {
    case Direction::Up: axis = Vec2(0, 1); break;
    case Direction::Down: axis = Vec2(0, -1); break;
    case Direction::Left: axis = Vec2(-1, 0); break;
    case Direction::Right: axis = Vec2(1, 0); break;
    }
    const Vec2 start = centreOf(from);
    MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (MenuItem* item : items) {
        if (item == from) continue;
        const Vec2 c = centreOf(item);
        const float dx = c.x - start.x, dy = c.y - start.y;
        const float along = dx * axis.x + dy * axis.y;
        // The distance off to the side of the line of travel, whichever side it is.
        const float across = std::abs(dx * axis.y - dy * axis.x);
        // Less than one unit ahead counts as level or behind, so a neighbour in the same row is
        // not reached by Up or Down.
        if (along < 1) continue;
        // Straight on beats the same distance off to the side: a column of buttons
        // is walked in order rather than jumping to a closer diagonal.
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = item;
        }
    }
    return best;
}

// Only buttons sharing the first candidate's scope compete. That list holds at least the first
// candidate itself, so the search at the end has something to return. The scope's name is tried
// against every button's own name before any handler name.
MenuItem* FocusNavigator::firstFocus(const std::vector<MenuItem*>& items) {
    if (items.empty()) return nullptr;
    FocusScope* scope = scopeOf(items.front());
    std::vector<MenuItem*> own;
    for (MenuItem* item : items)
        if (scopeOf(item) == scope) own.push_back(item);
    if (scope) {
        const std::string name = scope->firstFocus();
        for (MenuItem* item : own)
            if (!name.empty() && item->getName() == name) return item;
        for (MenuItem* item : own)
            if (!name.empty() && item->getHandlerName() == name) return item;
    }
    // Nothing named: the top-left button, as a reader's eye starts.
    return *std::min_element(own.begin(), own.end(), [](const MenuItem* a, const MenuItem* b) {
        const Vec2 pa = centreOf(a), pb = centreOf(b);
        // Heights within one unit count as the same row: of (50, 100) and (10, 99.5) the second is
        // chosen, being further left.
        if (std::abs(pa.y - pb.y) > 1) return pa.y > pb.y;
        return pa.x < pb.x;
    });
}

// Null is allowed and leaves nothing focused.
void FocusNavigator::focus(MenuItem* item) {
    if (item == focused_) return;
    if (focused_) focused_->setFocused(false);
    setRetained(focused_, item);
    if (!focused_) return;
    focused_->setFocused(shown_);
    // Bring it into sight in every scroll view it sits in, innermost first.
    for (Node* at = focused_->getParent(); at; at = at->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(at)) view->reveal(focused_);
}

void FocusNavigator::refresh(Node* root) {
    // Buttons whose screen has gone are not come back to (nor kept alive).
    for (auto it = covered_.begin(); it != covered_.end();) {
        if ((*it)->isRunning()) {
            ++it;
            continue;
        }
        (*it)->release();
        it = covered_.erase(it);
    }
    std::vector<MenuItem*> items = candidates(root);
    auto reachable = [&](MenuItem* item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    if (focused_ && focused_->isRunning() && reachable(focused_)) return;
    // Still on the stage, shown and enabled, yet out of reach: an overlay came over it.
    if (focused_ && focused_->isRunning() && focused_->isVisible() && focused_->isEnabled()) {
        // A reference for the stack, separate from the one focused_ gives up when the focus moves
        // on.
        focused_->retain();
        covered_.push_back(focused_);
    }
    // Only the latest entry is tried, so stacked overlays unwind in reverse. With A covered first
    // and B second, closing the top overlay returns to B and closing the next returns to A.
    if (!covered_.empty() && reachable(covered_.back())) {
        // Its overlay is gone: back to the button that opened it.
        MenuItem* item = covered_.back();
        covered_.pop_back();
        focus(item);
        // The stack's reference goes only after focus() has taken the button.
        item->release();
        return;
    }
    focus(firstFocus(items));
}

void FocusNavigator::forgetCovered() {
    for (MenuItem* item : covered_) item->release();
    covered_.clear();
}

bool FocusNavigator::move(Node* root, Direction direction) {
    refresh(root);
    // The first press only reveals the outline where the focus already is; it moves nothing and
    // returns false.
    if (!shown_) {
        setShown(true);
        return false;
    }
    MenuItem* next = nearest(focused_, candidates(root), direction);
    if (!next) return false;
    focus(next);
    return true;
}

void FocusNavigator::setShown(bool shown) {
    // Kept even with no button focused, since focus() applies it to the next one.
    shown_ = shown;
    if (focused_) focused_->setFocused(shown);
}

void FocusNavigator::clear() {
    // Both the waiting buttons and the focused one are held by reference, so each must be let go
    // here; the destructor relies on it.
    forgetCovered();
    if (focused_) focused_->setFocused(false);
    setRetained(focused_, static_cast<MenuItem*>(nullptr));
}

} // namespace engine
