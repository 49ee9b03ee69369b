// Stand-in for the tailnet bridge. A node registers with the control server it was
// given and receives a tailnet address; its connections are plain TCP on that address.
// On Linux every tailnet address is a loopback address in 127.100.0.0/16, so nothing a
// node listens on is reachable from another machine. macOS has only 127.0.0.1 on its
// loopback interface, so there a node listens on an ephemeral port of 127.0.0.1 and the
// control server maps (tailnet address, port) to it.

#include "tailscale_bridge.h"

#include "control_client.h"
#include "posix_compat.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using bridge::BridgeError;
using bridge::Fields;

namespace {

// A longer buffer is served only in part, so callers must go by the returned count and call again
// for the rest.
constexpr int32_t kMaxIoBytes = 32768;  // per read or write call
constexpr const char *kIdentityFile = "node_identity";
#if defined(__APPLE__)
constexpr bool kPortMapped = true;
#else
constexpr bool kPortMapped = false;
#endif

// Every descriptor the bridge hands out as a connection or listener.
void prepareSocket(int fd) {
    // Callers write frames as a small header followed by data in pieces of at most
    // 32 KiB; Nagle's algorithm against delayed acknowledgements would stall each of them.
    int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
#if defined(__APPLE__)
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
}

std::string errnoText(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The setters fill in the settings; a successful Tailscale_Up fills in nodeKey and address. The
// mutex is held only to copy values in or out, not during control requests, so a slow control
// server does not block other calls on the same node.
struct Node {
    std::mutex mutex;  // guards every field below
    std::string dir;
    std::string hostname;
    std::string controlUrl;
    std::string authKey;
    // Empty until an Up succeeds; Tailscale_Close uses that to decide whether there is a
    // registration to log out.
    std::string nodeKey;
    std::string address;  // empty until up
    std::string error;
};

// The -1 defaults let a half-built listener be destroyed: when listen() throws, the destructor
// closes just the descriptors that were opened.
struct Listener {
    int fd = -1;
    int wake[2] = {-1, -1};  // written once by CloseListener to end a blocked accept
    // The owner is kept as a handle, not a pointer, so a listener does not keep its node alive;
    // Tailscale_Close finds its listeners by comparing this value.
    int64_t node = 0;
    ~Listener() {
        for (int f : {fd, wake[0], wake[1]}) {
            if (f >= 0) {
                ::close(f);
            }
        }
    }
};

struct Conn {
    int fd = -1;
    // For a dialled connection this is the dialling node, for an accepted one the node passed to
    // Tailscale_Accept. Tailscale_Close shuts down the connections that carry its handle.
    int64_t node = 0;
    ~Conn() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Handles are never reused. An operation copies the shared pointer out of the table and
// works without the lock, so closing a handle never frees a descriptor in use: it only
// shuts the socket down (or wakes the accept) and drops the table's reference.
std::mutex g_tableMutex;  // guards the three tables
std::map<int64_t, std::shared_ptr<Node>> g_nodes;
std::map<int64_t, std::shared_ptr<Listener>> g_listeners;
std::map<int64_t, std::shared_ptr<Conn>> g_conns;
// One counter serves all three tables, so a listener handle passed where a connection is expected
// finds nothing instead of a wrong object. Counting starts at 1, which leaves 0 and -1 free to
// mean failure.
std::atomic<int64_t> g_nextHandle{1};

template <typename T>
std::shared_ptr<T> find(std::map<int64_t, std::shared_ptr<T>> &table, int64_t handle) {
    std::lock_guard lock(g_tableMutex);
    const auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
}

template <typename T>
int64_t add(std::map<int64_t, std::shared_ptr<T>> &table, std::shared_ptr<T> value) {
    const int64_t handle = g_nextHandle++;
    std::lock_guard lock(g_tableMutex);
    table.emplace(handle, std::move(value));
    return handle;
}

// Lookup and removal happen under one lock, so when two threads close the same handle, one gets
// the object and the other gets null and returns -1.
template <typename T>
std::shared_ptr<T> take(std::map<int64_t, std::shared_ptr<T>> &table, int64_t handle) {
    std::lock_guard lock(g_tableMutex);
    const auto it = table.find(handle);
    if (it == table.end()) {
        return nullptr;
    }
    std::shared_ptr<T> value = std::move(it->second);
    table.erase(it);
    return value;
}

// The pointer to member lets the four setters share one body. A null value is refused and leaves
// the earlier setting as it was.
int32_t setField(int64_t handle, std::string Node::*field, const char *value) {
    const auto node = find(g_nodes, handle);
    if (!node || value == nullptr) {
        return -1;
    }
    std::lock_guard lock(node->mutex);
    (*node).*field = value;
    return 0;
}

// Cuts without any mark: a text of 14 bytes with cap 8 writes the first 8 and returns 8. A result
// equal to cap may therefore mean that the text was longer.
int32_t copyText(const std::string &text, uint8_t *buf, int32_t cap) {
    if (buf == nullptr || cap <= 0) {
        return 0;
    }
    const auto n = static_cast<int32_t>(std::min<size_t>(text.size(), static_cast<size_t>(cap)));
    std::memcpy(buf, text.data(), static_cast<size_t>(n));
    return n;
}

// Gives two digits per byte, so randomHex(32) yields the 64 characters that Tailscale_Up expects
// of a node key.
std::string randomHex(size_t bytes) {
    std::random_device device;  // the OS random source
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(device()) & 0xffu;
        // High half first: the byte 0x3f becomes "3f", and 0x05 becomes "05", so the length stays
        // fixed.
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

// The identity file holds "nodeKey=..." and "address=..." lines.
Fields readIdentity(const std::string &dir) {
    // A missing file is no error: the loop below reads nothing and the empty result makes
    // Tailscale_Up create a new key.
    std::ifstream in(dir + "/" + kIdentityFile);
    Fields fields;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first '=', so a value may contain further ones. Lines without '=' are
        // skipped.
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return fields;
}

// Writes a temporary file beside the real one and renames it over it. A failure before the rename
// leaves the previous identity in place, and a reader sees either the old or the new content.
void writeIdentity(const std::string &dir, const Fields &fields) {
    const std::string path = dir + "/" + kIdentityFile;
    const std::string temp = path + ".tmp";
    // The file holds the node key, so it is created readable by its owner only. O_TRUNC discards
    // what an interrupted earlier write may have left.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw BridgeError(errnoText("cannot write node identity"));
    }
    std::string text;
    for (const auto &[key, value] : fields) {
        text += key + "=" + value + "\n";
    }
    // A short write counts as failure. The fsync comes before the rename so that the final name
    // does not point at data that has not reached the disk.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw BridgeError(errnoText("cannot write node identity"));
    }
}

// "host:port" or ":port" → (host, port); BridgeError when malformed.
std::pair<std::string, uint16_t> splitHostPort(const char *network, const char *address) {
    if (network == nullptr || std::strcmp(network, "tcp") != 0) {
        throw BridgeError("only tcp is carried");
    }
    const std::string text = address == nullptr ? "" : address;
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        throw BridgeError("missing port in " + text);
    }
    const std::string portText = text.substr(colon + 1);
    char *end = nullptr;
    const unsigned long port = std::strtoul(portText.c_str(), &end, 10);
    // The empty check is needed because strtoul turns "" into 0 without an error, and the end
    // check rejects trailing text such as "80x". Port 0 is refused, so a caller cannot ask for an
    // ephemeral port.
    if (portText.empty() || *end != '\0' || port == 0 || port > 65535) {
        throw BridgeError("bad port in " + text);
    }
    return {text.substr(0, colon), static_cast<uint16_t>(port)};
}

// Takes dotted IPv4 text only and resolves no names, so "localhost" raises an error.
sockaddr_in ipv4(const std::string &host, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) {
        throw BridgeError("not an IPv4 address: " + host);
    }
    return sa;
}

bool isTailnetAddress(const std::string &host) {
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 16) == 0x7f64;
}

// A snapshot of a running node, taken under its mutex, so that listen() and dial() can do socket
// and control work without holding the lock.
struct NodeView {
    std::shared_ptr<Node> node;
    std::string controlUrl, nodeKey, address;
};

NodeView upNode(int64_t handle) {
    NodeView v{find(g_nodes, handle), {}, {}, {}};
    if (!v.node) {
        throw BridgeError("unknown node");
    }
    std::lock_guard lock(v.node->mutex);
    // The address doubles as the "up" flag: Tailscale_Up sets it last and Tailscale_Close clears
    // it.
    if (v.node->address.empty()) {
        throw BridgeError("node is not up");
    }
    v.controlUrl = v.node->controlUrl;
    v.nodeKey = v.node->nodeKey;
    v.address = v.node->address;
    return v;
}

// For an unknown handle the text is dropped; Tailscale_ErrMsg answers "unknown node" for such a
// handle by itself.
void recordError(int64_t handle, const std::string &text) {
    if (const auto node = find(g_nodes, handle)) {
        std::lock_guard lock(node->mutex);
        node->error = text;
    }
}

// Builds the listener completely before it gets a handle. An exception at any step drops the only
// reference, and the destructor closes the descriptors.
int64_t listen(int64_t handle, const char *network, const char *address) {
    const NodeView v = upNode(handle);
    const auto [host, port] = splitHostPort(network, address);
    // A node may name only its own address. An empty host means that same address, not all
    // interfaces.
    if (!host.empty() && host != v.address) {
        throw BridgeError("not this node's address: " + host);
    }
    auto listener = std::make_shared<Listener>();
    listener->node = handle;
    listener->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The pipe is created only if the socket was, and it must exist before the listener is shared,
    // since closing the listener relies on it.
    if (listener->fd < 0 || ::pipe(listener->wake) != 0) {
        throw BridgeError(errnoText("listen"));
    }
    prepareSocket(listener->fd);
    int one = 1;
    ::setsockopt(listener->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With port mapping the kernel picks a free local port (0), and the requested port lives only
    // at the control server. Otherwise the requested port is bound directly on the node's address.
    sockaddr_in sa = kPortMapped ? ipv4("127.0.0.1", 0) : ipv4(v.address, port);
    if (::bind(listener->fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        ::listen(listener->fd, SOMAXCONN) != 0) {
        throw BridgeError(
            errnoText(("listen on " + v.address + ":" + std::to_string(port)).c_str()));
    }
    if (kPortMapped) {
        // Reads back the port the kernel chose. If a node asks for 443 and gets 50123, the control
        // server is told port 443, localPort 50123.
        socklen_t len = sizeof sa;
        ::getsockname(listener->fd, reinterpret_cast<sockaddr *>(&sa), &len);
        // Sent only after the socket is listening, so a peer that looks the port up can connect at
        // once. If the request fails, the whole listen fails.
        bridge::postControl(v.controlUrl, "/machine/map",
                            {{"nodeKey", v.nodeKey},
                             {"port", std::to_string(port)},
                             {"localPort", std::to_string(ntohs(sa.sin_port))}});
    }
    return add(g_listeners, std::move(listener));
}

int64_t dial(int64_t handle, const char *network, const char *address) {
    const NodeView v = upNode(handle);
    auto [host, port] = splitHostPort(network, address);
    // Keeps dialling inside the tailnet range: any other address, a host name or an empty host is
    // refused before a socket is created.
    if (!isTailnetAddress(host)) {
        throw BridgeError("not a tailnet address: " + host);
    }
    sockaddr_in target = ipv4(host, port);
    // The tailnet address does not exist on this machine's interface here, so the control server
    // is asked which local port stands behind it.
    if (kPortMapped) {
        const Fields found = bridge::postControl(
            v.controlUrl, "/machine/lookup", {{"address", host}, {"port", std::to_string(port)}});
        // An answer without "localPort" turns into port 0, and the dial then fails in connect.
        const auto it = found.find("localPort");
        target = ipv4("127.0.0.1", static_cast<uint16_t>(std::strtoul(
                                       it == found.end() ? "0" : it->second.c_str(), nullptr, 10)));
    }
    auto conn = std::make_shared<Conn>();
    conn->node = handle;
    conn->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (conn->fd < 0) {
        throw BridgeError(errnoText("dial"));
    }
    prepareSocket(conn->fd);
    if (!kPortMapped) {
        // The listener sees the dialling node's own tailnet address as the peer.
        sockaddr_in self = ipv4(v.address, 0);
        // Port 0 fixes only the source address and leaves the source port to the kernel.
        if (::bind(conn->fd, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0) {
            throw BridgeError(errnoText("dial"));
        }
    }
    int rc;
    do {
        rc = ::connect(conn->fd, reinterpret_cast<sockaddr *>(&target), sizeof target);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        throw BridgeError(errnoText(("dial " + host + ":" + std::to_string(port)).c_str()));
    }
    return add(g_conns, std::move(conn));
}

}  // namespace

extern "C" {

// The new node has no settings. Up needs at least a directory and a control URL; host name and
// auth key may stay empty and are sent as they are.
int64_t Tailscale_New(void) {
    return add(g_nodes, std::make_shared<Node>());
}

int32_t Tailscale_SetDir(int64_t node, const char *dir) {
    return setField(node, &Node::dir, dir);
}
int32_t Tailscale_SetHostname(int64_t node, const char *hostname) {
    return setField(node, &Node::hostname, hostname);
}
int32_t Tailscale_SetControlURL(int64_t node, const char *url) {
    return setField(node, &Node::controlUrl, url);
}
int32_t Tailscale_SetAuthKey(int64_t node, const char *key) {
    return setField(node, &Node::authKey, key);
}

// Copies the settings, then loads or creates the identity, registers, saves the identity and
// finally publishes key and address. Each step depends on the one before. A failed call leaves
// nodeKey and address untouched, so a node that was already up stays up.
int32_t Tailscale_Up(int64_t handle) {
    const auto node = find(g_nodes, handle);
    if (!node) {
        return -1;
    }
    std::string dir, hostname, controlUrl, authKey;
    {
        std::lock_guard lock(node->mutex);
        dir = node->dir;
        hostname = node->hostname;
        controlUrl = node->controlUrl;
        authKey = node->authKey;
        // Cleared at the start so that an older failure is not taken for the result of this
        // attempt.
        node->error.clear();
    }
    // Exceptions must not cross the C interface, so everything that may throw runs in here and
    // ends as an error text and -1.
    try {
        if (dir.empty()) {
            throw BridgeError("no state directory set");
        }
        if (controlUrl.empty()) {
            throw BridgeError("no control URL set");
        }
        // An existing path is accepted. Only the last level is created, so the parent directory
        // must exist already.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            throw BridgeError(errnoText(("cannot create " + dir).c_str()));
        }
        Fields identity = readIdentity(dir);
        // A missing key reads as an empty string, so a first start and a damaged file are handled
        // alike: the node gets a fresh key and registers as a new one. "address" is likewise sent
        // empty when none was saved.
        if (identity["nodeKey"].size() != 64) {
            identity["nodeKey"] = randomHex(32);
        }
        // A known node key keeps its registration; the previous address is asked for
        // again so that peers find the node where they last saw it.
        const Fields answer = bridge::postControl(controlUrl, "/machine/register",
                                                  {{"nodeKey", identity["nodeKey"]},
                                                   {"authKey", authKey},
                                                   {"hostname", hostname},
                                                   {"address", identity["address"]}});
        const auto address = answer.find("address");
        // listen() binds to this address, so one outside the tailnet range must not get past this
        // point.
        if (address == answer.end() || !isTailnetAddress(address->second)) {
            throw BridgeError("control server gave no tailnet address");
        }
        identity["address"] = address->second;
        // Saved before the node counts as up: if the file cannot be written, Up fails rather than
        // running with an identity that the next start would not find.
        writeIdentity(dir, identity);
        std::lock_guard lock(node->mutex);
        node->nodeKey = identity["nodeKey"];
        node->address = address->second;
        return 0;
    } catch (const std::exception &e) {
        std::lock_guard lock(node->mutex);
        node->error = e.what();
        return -1;
    }
}

// Takes the handle out of the table first, so later calls with it fail. Blocked calls are ended
// next, and the logout comes last because it may wait on the network.
int32_t Tailscale_Close(int64_t handle) {
    const auto node = take(g_nodes, handle);
    if (!node) {
        return -1;
    }
    std::vector<std::shared_ptr<Listener>> listeners;
    std::vector<std::shared_ptr<Conn>> conns;
    {
        std::lock_guard lock(g_tableMutex);
        for (auto it = g_listeners.begin(); it != g_listeners.end();) {
            if (it->second->node == handle) {
                // Moving the references out keeps the destructors, and with them the close calls,
                // from running while the table lock is held.
                listeners.push_back(std::move(it->second));
                it = g_listeners.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = g_conns.begin(); it != g_conns.end();) {
            if (it->second->node == handle) {
                conns.push_back(std::move(it->second));
                it = g_conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto &l : listeners) {
        // Nothing reads this byte, so the pipe stays readable and ends every Accept waiting on
        // this listener, not just one.
        const char byte = 0;
        (void)!::write(l->wake[1], &byte, 1);
    }
    for (const auto &c : conns) {
        ::shutdown(c->fd, SHUT_RDWR);
    }
    std::string controlUrl, nodeKey;
    {
        std::lock_guard lock(node->mutex);
        controlUrl = node->controlUrl;
        nodeKey = node->nodeKey;
        // A call that fetched the node before it left the table now fails with "node is not up" if
        // it has not yet taken its snapshot.
        node->address.clear();
    }
    if (!nodeKey.empty()) {
        try {
            bridge::postControl(controlUrl, "/machine/logout", {{"nodeKey", nodeKey}});
        } catch (const std::exception &) {
            // The control server marks the node offline by itself when it cannot be told.
        }
    }
    return 0;
}

// Returns 0 both for an unknown handle and for a node that is not up yet.
int32_t Tailscale_GetIPs(int64_t handle, uint8_t *buf, int32_t cap) {
    const auto node = find(g_nodes, handle);
    if (!node) {
        return 0;
    }
    std::lock_guard lock(node->mutex);
    return copyText(node->address, buf, cap);
}

// The text stays until the next Up clears it or another failure replaces it; a successful Listen
// or Dial does not reset it.
int32_t Tailscale_ErrMsg(int64_t handle, uint8_t *buf, int32_t cap) {
    const auto node = find(g_nodes, handle);
    if (!node) {
        return copyText("unknown node", buf, cap);
    }
    std::lock_guard lock(node->mutex);
    return copyText(node->error, buf, cap);
}

// Turns an exception from listen() into -1 and keeps its text on the node for Tailscale_ErrMsg.
int64_t Tailscale_Listen(int64_t node, const char *network, const char *address) {
    try {
        return listen(node, network, address);
    } catch (const std::exception &e) {
        recordError(node, e.what());
        return -1;
    }
}

int64_t Tailscale_Dial(int64_t node, const char *network, const char *address) {
    try {
        return dial(node, network, address);
    } catch (const std::exception &e) {
        recordError(node, e.what());
        return -1;
    }
}

// `node` is not checked against the listener; it only marks the accepted connection's owner, which
// decides whose Tailscale_Close ends it.
int64_t Tailscale_Accept(int64_t handle, int64_t node) {
    const auto listener = find(g_listeners, handle);
    if (!listener) {
        return -1;
    }
    for (;;) {
        // Waits on the socket and the wake pipe together without a time-out, so a close can end
        // the wait even when no peer connects.
        pollfd fds[2] = {{listener->fd, POLLIN, 0}, {listener->wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // Checked before the socket, so a closed listener hands out no more connections, even if
        // one is already pending.
        if (fds[1].revents != 0) {
            return -1;
        }
        const int fd = ::accept(listener->fd, nullptr, nullptr);
        if (fd < 0) {
            // These concern a single attempt, for example a peer that gave up before it was
            // accepted; the listener itself still works, so the wait starts again.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) {
                continue;
            }
            return -1;
        }
        prepareSocket(fd);
#if !defined(__APPLE__)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
        auto conn = std::make_shared<Conn>();
        conn->fd = fd;
        conn->node = node;
        return add(g_conns, std::move(conn));
    }
}

int32_t Tailscale_Read(int64_t handle, uint8_t *buf, int32_t len, int64_t) {
    const auto conn = find(g_conns, handle);
    if (!conn || buf == nullptr || len <= 0) {
        return -1;
    }
    for (;;) {
        // `conn` keeps the descriptor open during the call. If another thread closes the handle,
        // the shutdown makes recv return instead of leaving it blocked.
        const ssize_t n = ::recv(conn->fd, buf, static_cast<size_t>(std::min(len, kMaxIoBytes)), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An orderly end by the peer (0) and an error both become -1; the caller cannot tell them
        // apart.
        return n > 0 ? static_cast<int32_t>(n) : -1;
    }
}

int32_t Tailscale_Write(int64_t handle, const uint8_t *buf, int32_t len, int64_t) {
    const auto conn = find(g_conns, handle);
    if (!conn || buf == nullptr || len <= 0) {
        return -1;
    }
    for (;;) {
        // With len 100000 at most 32768 bytes go out, and the kernel may take fewer. MSG_NOSIGNAL
        // makes a closed peer an ordinary error where SIGPIPE would end the process.
        const ssize_t n =
            ::send(conn->fd, buf, static_cast<size_t>(std::min(len, kMaxIoBytes)), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 ? static_cast<int32_t>(n) : -1;
    }
}

// The shutdown ends a blocked Read or Write at once; the descriptor is closed when the last call
// still using the connection lets go of it.
int32_t Tailscale_CloseConn(int64_t handle) {
    const auto conn = take(g_conns, handle);
    if (!conn) {
        return -1;
    }
    ::shutdown(conn->fd, SHUT_RDWR);
    return 0;
}

// Taking the listener out of the table first means the wake byte is written once, whether this
// call or Tailscale_Close gets to it. A second call returns -1.
int32_t Tailscale_CloseListener(int64_t handle) {
    const auto listener = take(g_listeners, handle);
    if (!listener) {
        return -1;
    }
    const char byte = 0;
    (void)!::write(listener->wake[1], &byte, 1);
    return 0;
}

}  // extern "C"
