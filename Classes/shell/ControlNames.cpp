#include "shell/ControlNames.h"

namespace {
ControlNames& stored() {
    static ControlNames names;
    return names;
}
} // namespace

const ControlNames& ControlNames::current() { return stored(); }

void ControlNames::setCurrent(const ControlNames& names) { stored() = names; }
