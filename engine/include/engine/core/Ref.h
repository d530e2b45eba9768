#pragma once
#include <cstddef>

namespace engine {

// Intrusive reference count. A new object starts with one reference owned by its
// creator; autorelease() hands that reference to the frame's pool instead.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

    // Number of Ref objects alive in the process; lets leak checks compare screens.
    static std::size_t liveCount();

protected:
    Ref();

private:
    unsigned referenceCount_ = 1;
};

// Keeps a raw pointer retained for as long as the holder lives.
template <class T>
void setRetained(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

} // namespace engine
