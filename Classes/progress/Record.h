#pragma once

// The best run for one location and truck: how long it lasted and how far it went.
class Record {
public:
    Record() = default;
    virtual ~Record() = default;

    float time = 0;      // seconds
    float distance = 0;  // miles
};
