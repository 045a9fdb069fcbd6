#include "platform/system/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What a workbook leaves when it is freed: many small blocks in the heap, below one that is still
// in use, so the allocator cannot give them back by shrinking the heap's end. Only the trim gives
// them back; what it frees is measured by the process's resident memory, which the trim cannot
// fake.
TEST(ReturnFreeMemory, GivesTheHeapsFreedPagesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory for itself: measured in the other builds";
#endif
    constexpr std::size_t kBlock = 1000;
    constexpr std::size_t kBlocks = 96 * 1024;  // about 96 MB
    std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
    for (auto& block : blocks) {
        block = std::make_unique<char[]>(kBlock);
        std::memset(block.get(), 0x5A, kBlock);  // resident, not only reserved
    }
    const auto pin = std::make_unique<char[]>(kBlock);
    std::memset(pin.get(), 1, kBlock);
    blocks.clear();
    const std::size_t held = platform::ResidentBytes();
    platform::ReturnFreeMemory();
    const std::size_t after = platform::ResidentBytes();
    ASSERT_GT(held, 0u);
    EXPECT_GT(held - std::min(held, after), std::size_t{64} << 20)
        << "held " << held / 1024 << " KB, after the trim " << after / 1024 << " KB";
    EXPECT_EQ(pin[kBlock - 1], 1);
}

}  // namespace
