#pragma once

#include "core/common/tarno_error.h"

// A failure that ends a sync exchange: the connection failed ("read failed", "write
// failed") or the peer sent something this side cannot read.
class SyncProtocolError : public TarnoError {
public:
    using TarnoError::TarnoError;
};
