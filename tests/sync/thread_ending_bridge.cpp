// A bridge library for tests: every call is the stand-in bridge's (this library links
// it, so the loader finds them there), except that dialling kEndingAddress ends the
// calling thread inside the call. It plays a bridge that gives up on the thread of a
// sync worker: the worker ends without reporting anything.
#include "tailscale_bridge.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

namespace {

const char kEndingAddress[] = "127.100.250.249:19023";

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
    if (address != nullptr && std::strcmp(address, kEndingAddress) == 0) {
        ::pthread_exit(nullptr);
    }
    return realDial()(node, network, address);
}
