#include "core/platform/heap_trimmer.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <vector>

// The trimmer gives back the C library's own heap, which a sanitizer replaces.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

namespace {

long long residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    EXPECT_TRUE(statm.open(QIODevice::ReadOnly));
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

// 48 MiB of small blocks is freed with one block kept in every MiB, so none of it can
// fall back to the system by itself; the trimmer must wait for the heap to be quiet,
// then give it back.
TEST(HeapTrimmerTest, givesFreedHeapBack_onceQuiet) {
    int argc = 1;
    char name[] = "heap_trimmer_test";
    char *argv[] = {name};
    QCoreApplication app(argc, argv);
    HeapTrimmer trimmer;
    constexpr size_t kBlock = 4096;
    constexpr int kBlocks = 48 * 256;
    std::vector<void *> blocks(kBlocks);
    for (void *&block : blocks) {
        block = std::malloc(kBlock);
        std::memset(block, 1, kBlock);
    }
    EXPECT_FALSE(trimmer.checkNow()) << "nothing was freed yet";

    for (int i = 0; i < kBlocks; ++i) {
        if (i % 256 != 255) {
            std::free(blocks[i]);
        }
    }
    const long long before = residentBytes();
    EXPECT_FALSE(trimmer.checkNow()) << "the heap just changed";
    EXPECT_TRUE(trimmer.checkNow());
    EXPECT_GE(before - residentBytes(), 32LL << 20);
    EXPECT_FALSE(trimmer.checkNow()) << "nothing new to give back";

    for (int i = 255; i < kBlocks; i += 256) {
        std::free(blocks[i]);
    }
}

#else

TEST(HeapTrimmerTest, givesFreedHeapBack_onceQuiet) {
    GTEST_SKIP() << "trims the C library's own heap";
}

#endif
