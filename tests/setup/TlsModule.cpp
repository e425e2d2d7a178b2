// A library the leak probe opens at run time, as SDL opens the GL driver: its
// thread-local block is then made on first use, on the heap, by the loader.
#include <cstddef>

namespace
{

// The only thread-local of this library, so it starts the block (one small
// heap block, as the driver's own are).
thread_local void* tHeld;

}  // namespace

extern "C" std::size_t TlsModuleBlockSize()
{
    return sizeof(tHeld);
}

// Where this thread's block starts (made on the first call).
extern "C" void* TlsModuleBlock()
{
    return &tHeld;
}

// Keeps p in this thread's block: reachable only from there.
extern "C" void TlsModuleHold(void* p)
{
    tHeld = p;
}
