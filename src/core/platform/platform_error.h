#pragma once

#include "core/common/tarno_error.h"

// A platform call that failed or whose plug-in is not registered.
class PlatformError : public TarnoError {
public:
    using TarnoError::TarnoError;
};
