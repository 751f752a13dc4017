#include "render/FrameMemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The minor page faults the calling thread takes while it draws one "frame": allocates a few
// blocks of the size a software rasteriser bins a frame into, writes them through and frees them.
// Without the setting, the second of two such frames takes as many faults as the first.
long faultsOfOneFrame(std::size_t blockBytes, int blocks) {
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    std::vector<void*> frame;
    for (int i = 0; i < blocks; ++i) {
        void* block = std::malloc(blockBytes);
        if (!block) return -1;
        std::memset(block, i + 1, blockBytes);
        frame.push_back(block);
    }
    for (void* block : frame)
        std::free(block);
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    return after.ru_minflt - before.ru_minflt;
}

}  // namespace

// The second frame reuses the memory the first one freed instead of faulting every page in again.
// On a thread of its own, as a render thread allocates from a heap of its own; for blocks that the
// C library would map on their own and for small blocks that pile up at the top of the heap.
TEST(FrameMemory, TheNextFrameReusesTheMemoryTheLastOneFreed) {
    orvane::platform::keepFrameMemoryMapped();
    struct Case {
        std::size_t blockBytes;
        int blocks;
    };
    for (const Case c : {Case{6 * 1024 * 1024, 4}, Case{64 * 1024, 256}}) {
        long second = 0;
        std::thread renderer([&] {
            faultsOfOneFrame(c.blockBytes, c.blocks);
            second = faultsOfOneFrame(c.blockBytes, c.blocks);
        });
        renderer.join();
        const long pages = static_cast<long>(c.blockBytes) * c.blocks / 4096;
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks of " << c.blockBytes << " bytes");
        EXPECT_LT(second, pages / 20) << "the second frame faulted its memory in again";
    }
}
