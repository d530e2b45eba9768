#include "shell/ControlNames.h"

#include <utility>

namespace {
ControlNames& stored() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static ControlNames& names = *new ControlNames();
    return names;
}

std::function<ControlNames()>& source() {
    static std::function<ControlNames()> from;
    return from;
}
} // namespace

const ControlNames& ControlNames::current() {
    if (source()) stored() = source()();
    return stored();
}

void ControlNames::setCurrent(const ControlNames& names) {
    // Dropped first, or the next current() would overwrite these names.
    source() = nullptr;
    stored() = names;
}

void ControlNames::setSource(std::function<ControlNames()> from) { source() = std::move(from); }
