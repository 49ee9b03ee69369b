#pragma once

#include "core/common/tarno_error.h"

// Every failure of the box store. The message texts are part of the store's contract.
class BoxError : public TarnoError {
public:
    using TarnoError::TarnoError;
};
