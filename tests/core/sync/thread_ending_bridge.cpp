// A bridge library for tests: every call is the stand-in bridge's (this library links
// it, so the loader finds them there), except that dialling port 19023 of a tailnet
// address whose last byte is 249 ends the calling thread inside the call. It plays a bridge that
// gives up on the thread of a sync worker: the worker ends without reporting anything.
#include "tailscale_bridge.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>

namespace {

bool isEndingAddress(const char *address) {
    unsigned block = 0;
    unsigned last = 0;
    unsigned port = 0;
    char end = 0;
    return std::sscanf(address, "127.100.%u.%u:%u%c", &block, &last, &port, &end) == 3 &&
           last == 249 && port == 19023;
}

using DialCall = int64_t (*)(int64_t, const char *, const char *);

DialCall realDial() {
    // The stand-in bridge is loaded already; this only finds it again.
    static const DialCall call = reinterpret_cast<DialCall>(
        ::dlsym(::dlopen(TARNO_BRIDGE_PATH, RTLD_NOW | RTLD_LOCAL), "Tailscale_Dial"));
    return call;
}

}  // namespace

extern "C" TAILSCALE_BRIDGE_EXPORT int64_t Tailscale_Dial(int64_t node, const char *network,
                                                          const char *address) {
    if (address != nullptr && isEndingAddress(address)) {
        ::pthread_exit(nullptr);
    }
    return realDial()(node, network, address);
}
