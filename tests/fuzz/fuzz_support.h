#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Helpers shared by the fuzz targets; they run under libFuzzer or, in the test suite, over
// the saved corpus.
namespace FuzzSupport {

// Creates the application object once: storage writes finish through the event loop.
void ensureApplication();

// Fails the run loudly (libFuzzer keeps the input) when `condition` does not hold.
void require(bool condition, const char *what);

// The input cut at its first NUL byte: the head steers the target, the tail is the data.
struct Split {
    QByteArray head;
    QByteArray tail;
};
Split splitAtNul(const uint8_t *data, size_t size);

}  // namespace FuzzSupport
