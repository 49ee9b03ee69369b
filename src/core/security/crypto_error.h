#pragma once

#include "core/common/tarno_error.h"

// A segment that cannot be opened: a malformed segment, or one sealed under another
// key or altered (the cipher's authentication failure).
class CryptoError : public TarnoError {
public:
    using TarnoError::TarnoError;
};
