/*
 * Sends a set of key=value fields to the control server as an HTTP/1.1 POST and returns the fields
 * of its answer. postControl splits the URL, writes the fields one to a line, opens a connection,
 * sends the request and reads until the announced length is reached or the server closes. Each
 * call has its own blocking connection and shares no state with others. Failures, including any
 * status other than 200, leave as BridgeError, and the socket wrapper closes the descriptor on
 * every way out.
 */
#include "control_client.h"

#include <cerrno>
#include <cstring>

#include "posix_compat.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace bridge {
namespace {

// Limits each single socket operation, not the whole exchange: a server that keeps sending a
// little at a time can take longer in total.
constexpr int kTimeoutSeconds = 20;
// Counts the headers as well as the body.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// pathPrefix is either empty or starts with a slash and does not end with one, so a path with a
// leading slash can be appended directly.
struct Endpoint {
    std::string host;
    std::string port;
    std::string pathPrefix;
};

Endpoint parseUrl(const std::string &url) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        throw BridgeError("control URL must be http:// (this bridge speaks no TLS): " + url);
    }
    std::string rest = url.substr(scheme.size());
    Endpoint e;
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        e.pathPrefix = rest.substr(slash);
        rest.resize(slash);
        // Without this, "/api/" joined with "/x" would become "/api//x". A lone "/" ends up empty.
        while (!e.pathPrefix.empty() && e.pathPrefix.back() == '/') {
            e.pathPrefix.pop_back();
        }
    }
    const size_t colon = rest.rfind(':');
    e.host = colon == std::string::npos ? rest : rest.substr(0, colon);
    e.port = colon == std::string::npos ? "80" : rest.substr(colon + 1);
    if (e.host.empty() || e.port.empty()) {
        throw BridgeError("bad control URL: " + url);
    }
    return e;
}

// Owns the descriptor. Copying is forbidden because two owners would close the same number twice,
// the second time perhaps hitting a descriptor opened since.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Tries the resolved addresses in order and returns the first connected descriptor, which the
// caller must close. If none answers, the message carries the error of the last attempt.
int connectTo(const Endpoint &e) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // The resolver has its own error codes, hence gai_strerror instead of errno.
    if (const int rc = ::getaddrinfo(e.host.c_str(), e.port.c_str(), &hints, &found); rc != 0) {
        throw BridgeError("control server " + e.host + ": " + ::gai_strerror(rc));
    }
    std::string lastError = "no address";
    for (addrinfo *a = found; a != nullptr; a = a->ai_next) {
        // Close-on-exec keeps the connection from being inherited by programs this process starts.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        // Set before connecting, because on Linux the send timeout also limits connect(). It
        // applies to each address anew, so two silent addresses can take 40 seconds.
        timeval tv{kTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ::freeaddrinfo(found);
            return fd;
        }
        // Saved before close(), which may overwrite errno.
        lastError = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    throw BridgeError("control server " + e.host + ":" + e.port + " unreachable: " + lastError);
}

void sendAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL
        // turns a connection closed by the server into an error here instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw BridgeError(std::string("control request failed: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
}

// Splits at the first '=', so "a=b=c" gives key "a" with value "b=c". Lines without '=' are
// skipped, and a repeated key keeps its last value.
Fields parseFields(const std::string &text) {
    Fields fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line break; start then moves past the end and the loop
        // finishes.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
        start = end + 1;
    }
    return fields;
}

// Changes ASCII letters only, whatever the locale, and keeps the length, so positions found in the
// result also fit the original.
std::string lowerCase(std::string s) {
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

}  // namespace

Fields postControl(const std::string &baseUrl, const std::string &path, const Fields &body) {
    const Endpoint e = parseUrl(baseUrl);
    std::string text;
    for (const auto &[key, value] : body) {
        // Fields are separated by line breaks, so a value containing one would be read as a
        // further field by the receiver.
        if (value.find_first_of("\r\n") != std::string::npos) {
            throw BridgeError("line break in " + key);
        }
        text += key + "=" + value + "\n";
    }
    // "Connection: close" asks the server to hang up after answering, which marks the end of an
    // answer that has no Content-Length.
    const std::string request =
        "POST " + e.pathPrefix + path + " HTTP/1.1\r\nHost: " + e.host + ":" + e.port +
        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
        std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
    Socket socket(connectTo(e));
    sendAll(socket.fd(), request);

    std::string answer;
    // npos stands for "not known yet" in both variables; the loop stops on length only once both
    // are set.
    size_t headerEnd = std::string::npos;
    size_t contentLength = std::string::npos;
    char buf[4096];
    for (;;) {
        // With headers of 120 bytes and a length of 30, reading stops at 150 bytes without waiting
        // for the server to close.
        if (headerEnd != std::string::npos && contentLength != std::string::npos &&
            answer.size() >= headerEnd + contentLength) {
            break;
        }
        const ssize_t n = ::recv(socket.fd(), buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A receive timeout also ends up here, as an error from recv().
        if (n < 0) {
            throw BridgeError(std::string("control answer failed: ") + std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        answer.append(buf, static_cast<size_t>(n));
        if (answer.size() > kMaxAnswerBytes) {
            throw BridgeError("control answer too large");
        }
        if (headerEnd == std::string::npos) {
            // Searches all that has arrived, because the blank line may be split between two
            // reads.
            if (const size_t pos = answer.find("\r\n\r\n"); pos != std::string::npos) {
                headerEnd = pos + 4;
                const std::string headers = lowerCase(answer.substr(0, pos));
                // The leading line break ties the match to the start of a header line. The pattern
                // is 17 characters long, so the number is read from just behind the colon; strtoul
                // skips the blank and stops at the line's end.
                if (const size_t cl = headers.find("\r\ncontent-length:");
                    cl != std::string::npos) {
                    contentLength = std::strtoul(headers.c_str() + cl + 17, nullptr, 10);
                }
            }
        }
    }
    // The prefix is 9 characters long, so the status code starts at index 9. An answer with
    // another HTTP version is refused.
    if (headerEnd == std::string::npos || answer.compare(0, 9, "HTTP/1.1 ") != 0) {
        throw BridgeError("control server sent no HTTP answer");
    }
    const int status = std::atoi(answer.c_str() + 9);
    std::string content = answer.substr(headerEnd);
    if (contentLength != std::string::npos && content.size() > contentLength) {
        content.resize(contentLength);
    }
    // Parsed before the status is checked, because a refusal can carry its reason in an "error"
    // field, which then becomes the exception's text.
    Fields fields = parseFields(content);
    if (status != 200) {
        const auto error = fields.find("error");
        throw BridgeError(error != fields.end()
                              ? error->second
                              : "control server answered " + std::to_string(status));
    }
    return fields;
}

}  // namespace bridge
