#pragma once

#include <QString>

// The per-user directories the system reads and writes.
class StandardDirectories {
public:
    virtual ~StandardDirectories() = default;
    // Application documents: the box files and the attachment tree.
    virtual QString documents() const = 0;
    virtual QString downloads() const = 0;
    virtual QString temporary() const = 0;
};
