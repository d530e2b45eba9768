/*
 * Looks up a truck's rank, price and offer flag in a fixed table by its number, 1 to 10; any other
 * number keeps zeros and false.
 */
#include "shell/Truck.h"

namespace {
struct Row {
    int rank, price;
    bool offerOnly;
};
constexpr Row kTrucks[10] = {
    {0, 0, false},  {4, 10, false}, {7, 10, false},  {9, 15, false},  {13, 15, false},
    {16, 20, false}, {0, 0, true},  {2, 5, false},   {19, 25, false}, {23, 30, false},
};
} // namespace

Truck::Truck(int n) : number(n), unlockRank(0), unlockPrice(0), offerOnly(false) {
    if (n >= 1 && n <= 10) {
        unlockRank = kTrucks[n - 1].rank;
        unlockPrice = kTrucks[n - 1].price;
        offerOnly = kTrucks[n - 1].offerOnly;
    }
}

int Truck::unlockTruckAtLevel(int rank) {
    int found = -1;
    // Rank 0 belongs to trucks 1 and 7, and the later match wins, giving 7; rank 5 gives -1.
    for (int n = 1; n <= 10; ++n)
        if (Truck(n).unlockRank == rank) found = n;
    return found;
}
