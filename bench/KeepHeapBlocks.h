// The main of a benchmark program whose rounds make and free large blocks:
// the C heap keeps every block it frees (none mapped on its own, nothing
// handed back to the system), as it comes to in a program that runs for a
// while, so that no round faults its pages in afresh and a figure measures
// the work, not the kernel.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

inline int RunBenchmarksKeepingHeapBlocks(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
