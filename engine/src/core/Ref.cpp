/*
 * Reference counting for heap objects: release() deletes at zero, and autorelease() leaves one
 * release to the shared pool's next drain.
 */
#include "engine/core/Ref.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::size_t liveRefs = 0;
}

Ref::Ref() { ++liveRefs; }

Ref::~Ref() { --liveRefs; }

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
    if (referenceCount_ == 0) {
        log("Ref::release on an object with no references left");
        return;
    }
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    // The pool takes no reference of its own; it only owes one release.
    AutoreleasePool::shared().add(this);
    return this;
}

std::size_t Ref::liveCount() { return liveRefs; }

} // namespace engine
