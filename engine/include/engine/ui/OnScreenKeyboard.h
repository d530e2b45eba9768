#pragma once
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/FocusScope.h"

namespace engine {

class EditBox;

// Keys on the screen for a player without a keyboard (a gamepad): letters,
// digits, the few symbols an e-mail address needs, delete and done, as buttons
// the focus walks with the D-pad. Each key types into the focused edit box;
// done ends the typing, as Return does. It sits at the bottom of the screen,
// above every menu, and goes away by itself once no box has the focus.
class OnScreenKeyboard : public Layer, public FocusScope {
public:
    // Shows the keyboard over `scene` for the focused box; the one already up
    // when there is one. Null without a scene or a focused box.
    static OnScreenKeyboard* show(Node* scene);
    static OnScreenKeyboard* showingIn(Node* scene);

    // The keys' menu is asked before every other menu and overlay.
    static constexpr int kTouchPriority = -140;
    static constexpr const char* kName = "onScreenKeyboard";
    // Member and handler names of the keys: "key_a", "key_0", "key_at", "key_dot",
    // "key_underscore", "key_dash", "key_plus", "key_delete", "key_done".
    static std::string keyName(const std::string& key);

    std::string firstFocus() const override { return "key_done"; }
    void onEnter() override;
    void onExit() override;

private:
    OnScreenKeyboard() = default;
    void build();
    void press(const std::string& key);
};

} // namespace engine
