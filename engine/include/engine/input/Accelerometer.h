/*
 * Carries motion samples, three axis values with a timestamp, from the platform to objects that
 * implement didAccelerate and were added as delegates.
 */
#pragma once
#include <vector>

namespace engine {

struct Acceleration {
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(const Acceleration& acceleration) = 0;
};

// Hands each platform sample to every registered delegate.
class Accelerometer {
public:
    void addDelegate(AccelerometerDelegate* delegate);
    void removeDelegate(AccelerometerDelegate* delegate);
    bool hasDelegate(AccelerometerDelegate* delegate) const;
    void deliver(const Acceleration& acceleration);
    void removeAllDelegates() { delegates_.clear(); }

private:
    // Raw pointers, not owned: clearing the list deletes no delegate.
    std::vector<AccelerometerDelegate*> delegates_;
};

} // namespace engine
