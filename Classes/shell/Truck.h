#pragma once

// A truck's place in the progression: the rank that makes it available, its
// price in dollars and whether it comes only through the monster-truck offer.
class Truck {
public:
    explicit Truck(int number);
    virtual ~Truck() = default;

    // The truck whose unlock rank equals `rank` (the last of several), or -1.
    static int unlockTruckAtLevel(int rank);

    int number;
    int unlockRank;
    int unlockPrice;
    bool offerOnly;
};
