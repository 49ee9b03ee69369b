#pragma once

#include <map>
#include <stdexcept>
#include <string>

namespace bridge {

// A failure inside the bridge; its text becomes the node's error message.
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bodies of control requests and answers: one "key=value" line per field. Values never
// hold line breaks (checked before sending).
using Fields = std::map<std::string, std::string>;

// POSTs `body` to `baseUrl` + `path` over plain HTTP/1.1 and returns the fields of a
// 200 answer. Any other answer raises BridgeError with the answer's "error" field, or
// the status when there is none; so do connection failures and the time-out.
Fields postControl(const std::string &baseUrl, const std::string &path, const Fields &body);

}  // namespace bridge
