/*
 * Gives the fuzz targets a Qt application, a check that aborts the process and a way to split one
 * input in two.
 */
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

void ensureApplication() {
    if (QCoreApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "tarno-fuzz";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends. QCoreApplication keeps a reference to argc and uses argv
    // later, so both are static.
    new QCoreApplication(argc, argv);
}

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: broken rule: %s\n", what);
        std::abort();
    }
}

Split splitAtNul(const uint8_t *data, size_t size) {
    const QByteArray all(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Later NUL bytes stay in the tail; without a NUL the head is empty and everything is data.
    const qsizetype nul = all.indexOf('\0');
    if (nul < 0) {
        return {QByteArray(), all};
    }
    return {all.left(nul), all.mid(nul + 1)};
}

}  // namespace FuzzSupport
