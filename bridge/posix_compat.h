#pragma once

#include <sys/socket.h>

// macOS has neither flag: descriptors there are marked close-on-exec and SIGPIPE-free
// with fcntl and SO_NOSIGPIPE after creation (see tailscale_bridge.cpp).
#ifndef SOCK_CLOEXEC
#define SOCK_CLOEXEC 0
#endif
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif
