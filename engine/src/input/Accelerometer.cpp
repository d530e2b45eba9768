/*
 * Keeps a list of delegates without duplicates and hands each acceleration sample to them in the
 * order they were added.
 */
#include "engine/input/Accelerometer.h"

#include <algorithm>

namespace engine {

void Accelerometer::addDelegate(AccelerometerDelegate* delegate) {
    if (delegate && !hasDelegate(delegate)) delegates_.push_back(delegate);
}

void Accelerometer::removeDelegate(AccelerometerDelegate* delegate) { std::erase(delegates_, delegate); }

bool Accelerometer::hasDelegate(AccelerometerDelegate* delegate) const {
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

void Accelerometer::deliver(const Acceleration& acceleration) {
    // Walking a copy lets a callback change delegates_; one removed meanwhile is skipped by
    // hasDelegate, one added waits for the next sample.
    auto delegates = delegates_;
    for (auto* d : delegates)
        if (hasDelegate(d)) d->didAccelerate(acceleration);
}

} // namespace engine
