// A headless display with a calibrated vector drawer installed, so text
// draws, and back-buffer read-back; fonts are let go after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/FontRegistry.h"
#include "graphics/VecDraw.h"
#include "ImageDisplay.h"
#include "TestDisplayHost.h"

class TextDisplayTest : public ::testing::Test
{
protected:
    TextDisplayTest(int width, int height) : display_(width, height) {}

    void SetUp() override
    {
        if (!display_.Ready()) GTEST_SKIP() << "no headless display";
        draw_ = std::make_unique<TQvMiniVecDraw>();
        draw_->CalibrateRendering();
        SetVecDraw(draw_.get());
    }
    void TearDown() override
    {
        SetVecDraw(nullptr);
        draw_.reset();
        GetFontRegistry().Clear();
    }
    // The back buffer's top-left w x h pixels, ARGB rows.
    std::vector<uint32_t> ReadBack(int w, int h)
    {
        std::vector<uint32_t> px(size_t(w * h));
        display_.Device()->ReadBack({0, 0, w, h}, px.data());
        return px;
    }

    TempLog log_;
    ImageDisplay display_;
    std::unique_ptr<TQvMiniVecDraw> draw_;
};
