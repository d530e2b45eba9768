#pragma once
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/audio/NullAudioBackend.h"

// A clean engine for each test: fresh director, a temporary writable directory
// with an empty settings store, the recording audio backend, and the repository's
// asset tree as the asset root.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps the director `frames` times with a fixed dt.
    void stepFrames(int frames, float dt = 1.0f / 60.0f);
    engine::NullAudioBackend& audio();

    TempDir dataDir;
};
