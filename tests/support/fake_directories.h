#pragma once

#include "core/platform/standard_directories.h"

#include <QTemporaryDir>

// Documents, downloads and temporary directories inside one fresh temporary directory.
class FakeDirectories : public StandardDirectories {
public:
    FakeDirectories();
    QString documents() const override;
    QString downloads() const override;
    QString temporary() const override;

    QTemporaryDir root;
};
