#pragma once
// A test of the driving screen that catches where a run hands its session when
// it ends (the results screen or the map) and owns it from there.
#include <memory>

#include "progress/DBUtil.h"
#include "EngineTest.h"
#include "shell/GameState.h"
#include "run/PlayLayer.h"
#include "run/RunScreens.h"

class RunSessionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DBUtil::purge();  // the database follows this test's writable directory
        RunScreens::setResultsHandler([this](GameState* s, engine::Texture2D*, const engine::Rect&) {
            ++resultsOpened;
            finished.reset(s);
        });
        RunScreens::setMapHandler([this](GameState* s) {
            ++mapOpened;
            finished.reset(s);
        });
    }
    void TearDown() override {
        RunScreens::setResultsHandler(nullptr);
        RunScreens::setMapHandler(nullptr);
        EngineTest::TearDown();
        DBUtil::purge();
        // A run still going when the test ends leaves its session with the test.
        if (!finished) delete state;
    }

    GameState* state = nullptr;  // owned by the run until it hands it over
    PlayLayer* layer = nullptr;
    std::unique_ptr<GameState> finished;
    int resultsOpened = 0;
    int mapOpened = 0;
};
