#pragma once
#include <vector>

namespace engine {

class Ref;

// Objects handed over with autorelease() are released when the pool drains,
// which the director does once a frame.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

} // namespace engine
