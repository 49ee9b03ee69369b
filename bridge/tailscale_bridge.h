#pragma once

// The C interface of libtailscale_bridge: an in-process tailnet node that carries TCP
// connections. Handles are 64-bit integers valid in every thread of the process.
// Texts are NUL-terminated UTF-8 and stay owned by the caller. Calls that block
// (Up, Accept, Read, Write, Dial) are meant for background threads.

#include <stdint.h>

#if defined(__GNUC__)
#define TAILSCALE_BRIDGE_EXPORT __attribute__((visibility("default")))
#else
#define TAILSCALE_BRIDGE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A new node handle; 0 means none.
TAILSCALE_BRIDGE_EXPORT int64_t Tailscale_New(void);
// Settings for the next Up; 0 on success, -1 for an unknown node or an unusable value.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_SetDir(int64_t node, const char *dir);
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_SetHostname(int64_t node, const char *hostname);
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_SetControlURL(int64_t node, const char *url);
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_SetAuthKey(int64_t node, const char *key);
// Blocks until the node is registered and has its address; 0 on success, otherwise
// the reason is in Tailscale_ErrMsg.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_Up(int64_t node);
// Stops the node: closes its listeners and connections and releases the handle.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_Close(int64_t node);
// The node's addresses joined by ","; the byte count written, 0 when none. The text
// is cut to `cap` bytes and not NUL-terminated.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_GetIPs(int64_t node, uint8_t *buf, int32_t cap);
// The last error text, as Tailscale_GetIPs.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_ErrMsg(int64_t node, uint8_t *buf, int32_t cap);
// network "tcp", address ":port" or "<own address>:port"; a listener handle, or 0 or
// less on failure.
TAILSCALE_BRIDGE_EXPORT int64_t Tailscale_Listen(int64_t node, const char *network,
                                                 const char *address);
// network "tcp", address "<tailnet address>:port"; a connection handle, or 0 or less.
TAILSCALE_BRIDGE_EXPORT int64_t Tailscale_Dial(int64_t node, const char *network,
                                               const char *address);
// Blocks for the next inbound connection; below 1 once the listener is closed.
TAILSCALE_BRIDGE_EXPORT int64_t Tailscale_Accept(int64_t listener, int64_t node);
// Blocks for 1 to min(len, 32768) bytes; below 1 when closed or failed.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_Read(int64_t conn, uint8_t *buf, int32_t len,
                                               int64_t node);
// Writes 1 to min(len, 32768) bytes and returns the count; below 1 when failed.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_Write(int64_t conn, const uint8_t *buf, int32_t len,
                                                int64_t node);
// Releases a connection; a read blocked on it returns.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_CloseConn(int64_t conn);
// Releases a listener; an Accept blocked on it returns.
TAILSCALE_BRIDGE_EXPORT int32_t Tailscale_CloseListener(int64_t listener);

#ifdef __cplusplus
}
#endif
