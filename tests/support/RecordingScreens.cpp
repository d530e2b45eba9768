/*
 * Registers one object with three singletons; passing false clears all four slots, even if another
 * listener holds them by then.
 */
#include "RecordingScreens.h"

#include "bridges/Newsletter.h"
#include "bridges/Scoreoid.h"

void RecordingScreens::registerAll(bool on) {
    Scoreoid::sharedInstance()->setListener(on ? this : nullptr);
    Newsletter::sharedInstance()->setListener(on ? this : nullptr);
    FacebookX::sharedInstance()->setUserInfoLayer(on ? this : nullptr);
    FacebookX::sharedInstance()->setMonsterShareLayer(on ? this : nullptr);
}
