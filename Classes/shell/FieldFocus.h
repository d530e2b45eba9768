#pragma once
#include <string>

namespace engine {
class EditBox;
class MenuItem;
}

// Text fields the keyboard's and pad's focus can reach like buttons: a button
// over the field, the field's own size, whose press gives the field the typing
// focus (its text selected, so what is typed replaces it). A pad player then
// types on the on-screen keyboard the host shows.
class FieldFocus {
public:
    // Adds the button beside `box` in its parent (the box must have one), named
    // `name` as member and handler (the box, when unnamed, becomes `name` + "Box"),
    // and returns it; null without a parent.
    static engine::MenuItem* makeFocusable(engine::EditBox* box, const std::string& name);
};
