// A headless display for texture and drawing-context tests: the drawing
// context over the real SDL device in a hidden window, a host that never
// sleeps, exits or shows boxes, and back-buffer read-back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ValueTypes.h"
#include "graphics/DisplayHandler.h"
#include "graphics/DrawContext.h"
#include "platform/gfx/Device.h"

class ImageTestHost : public TDrawContextHost
{
public:
    std::vector<std::string> messages;
    std::vector<int> exits;
    void Sleep(uint32_t) override {}
    void ShowMessage(const char* text, const char* caption) override
    {
        messages.push_back(std::string(caption) + ": " + text);
    }
    void ExitProcess(int code) override { exits.push_back(code); }
    void PostQuit(int) override {}
};

class ImageDisplay
{
public:
    explicit ImageDisplay(int width = 160, int height = 120) : width_(width), height_(height)
    {
        window_ = GfxCreateHiddenWindow(width, height);
        host.SetMainWindow(window_);
        host.SetFixedTime(true, 1000);
        TDrawContext::UseDevice(nullptr, &host);
        dc = TDrawContext::GetInstance();
        dc->GetDisplayHandler()->SetDisplay(
            {.width = width, .height = height, .force = true, .quiet = true});
    }
    ~ImageDisplay()
    {
        TDrawContext::Destroy();
        TDrawContext::UseDevice(nullptr, nullptr);
        if (window_) GfxDestroyWindow(window_);
        GfxQuitVideo();
    }
    ImageDisplay(const ImageDisplay&) = delete;
    ImageDisplay& operator=(const ImageDisplay&) = delete;

    bool Ready() const { return window_ && dc->GetDisplayHandler()->IsReady(); }
    IGfxDevice* Device() const { return dc->GetDisplayHandler()->GetDevice(); }

    // Back-buffer pixel as 0x00RRGGBB (alpha masked off).
    uint32_t Pixel(int x, int y) const
    {
        uint32_t p = 0;
        Device()->ReadBack({x, y, x + 1, y + 1}, &p);
        return p & 0x00FFFFFFu;
    }
    // The whole back buffer, row by row, as 0x00RRGGBB (alpha masked off);
    // empty when it cannot be read.
    std::vector<uint32_t> Frame() const
    {
        std::vector<uint32_t> pixels(size_t(width_) * size_t(height_), 0);
        if (Device()->ReadBack({0, 0, width_, height_}, pixels.data()) != GFX_OK) return {};
        for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
        return pixels;
    }
    // Clears the back buffer to opaque black outside any frame.
    void Clear() { Device()->ColorFill(nullptr, {0, 0, width_, height_}, 0xFF000000u); }
    // One 2-D frame drawn by draw() on a cleared back buffer, ready to be
    // read back; false when the frame could not begin.
    template <class Draw>
    bool DrawFrame(Draw draw)
    {
        Clear();
        if (!dc->BeginDraw(false)) return false;
        const bool began = dc->Begin2d();
        if (began)
        {
            draw();
            dc->End2d();
        }
        dc->EndDraw(false);
        return began;
    }

    ImageTestHost host;
    TDrawContext* dc = nullptr;

private:
    int width_, height_;
    void* window_ = nullptr;
};

// The box of the pixels that differ between two frames of the given width
// (row by row, the same size); an empty box (right < left) when none do.
inline TRect ChangedBox(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width)
{
    TRect box(width, 0, -1, -1);
    bool any = false;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        if (a[i] == b[i]) continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        box = any ? TRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                          std::max(box.bottom, y + 1))
                  : TRect(x, y, x + 1, y + 1);
        any = true;
    }
    return box;
}

// Channel-wise closeness of two 0xRRGGBB values.
inline ::testing::AssertionResult RgbNear(uint32_t got, uint32_t want, int tolerance = 8)
{
    for (int s = 0; s < 24; s += 8)
    {
        const int g = int((got >> s) & 255), w = int((want >> s) & 255);
        if (std::abs(g - w) > tolerance)
        {
            char text[80];
            snprintf(text, sizeof text, "got 0x%06X, want 0x%06X (+-%d)", got, want, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
