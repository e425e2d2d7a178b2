// What the image-loader fuzz targets share: the bytes go in as a registered
// memory file, and a load must either fail with no block or give its full
// block within the game's own size limit (8192 on a side, not lowered: the
// costs that grow with a claimed size only show there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/FileNames.h"
#include "graphics/ImageDecoder.h"

// load(name, &pixels, &width, &height, &side) -> bool; release(pixels).
template <typename Load, typename Release>
int FuzzImageLoader(const char* name, const uint8_t* data, size_t size, Load load, Release release)
{
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    RegisterMemoryFileByName(name, bytes.data(), bytes.size());
    uint8_t* pixels = nullptr;
    int w = 0, h = 0, side = 0;
    if (load(name, &pixels, &w, &h, &side))
    {
        if (!pixels || w < 1 || h < 1 || side < w || side < h || side > GetMaxImageSide() ||
            side != ImageSquareSide(w, h))
            std::abort();
        // Touch the last byte: the block must really be as large as its sides say.
        volatile uint8_t last = pixels[ImageBlockBytes(w, h) - 1u];
        (void)last;
    }
    else if (pixels)
    {
        std::abort();
    }
    release(pixels);
    RegisterMemoryFileByName(name, bytes.data(), 0);
    return 0;
}

// The limits a run starts with unless its command line gives its own: inputs
// may grow to the size of the game's larger pictures, and a run that takes
// the memory or the time no picture of that size should is a failure.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const char* const defaults[] = {"-max_len=262144", "-rss_limit_mb=2048", "-timeout=20"};
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    for (const char* flag : defaults)
    {
        const size_t name = std::strchr(flag, '=') - flag + 1;
        bool given = false;
        for (int i = 1; i < *argc; ++i) given = given || std::strncmp((*argv)[i], flag, name) == 0;
        if (!given) args.insert(args.begin() + 1, const_cast<char*>(flag));
    }
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}
