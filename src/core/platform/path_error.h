#pragma once

#include "core/common/tarno_error.h"

// A path that resolves outside the application's base directory.
class PathError : public TarnoError {
public:
    using TarnoError::TarnoError;
};
