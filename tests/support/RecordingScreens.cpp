#include "RecordingScreens.h"

#include "Newsletter.h"
#include "Scoreoid.h"

void RecordingScreens::registerAll(bool on) {
    Scoreoid::sharedInstance()->setListener(on ? this : nullptr);
    Newsletter::sharedInstance()->setListener(on ? this : nullptr);
    FacebookX::sharedInstance()->setUserInfoLayer(on ? this : nullptr);
    FacebookX::sharedInstance()->setMonsterShareLayer(on ? this : nullptr);
}
