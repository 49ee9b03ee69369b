#pragma once

#include "core/platform/standard_directories.h"

// The data directory chosen at start, the desktop's downloads directory and Tarno's own
// cache directory as the temporary one.
class AppDirectories : public StandardDirectories {
public:
    explicit AppDirectories(QString dataDirectory) : m_data(std::move(dataDirectory)) {}
    QString documents() const override { return m_data; }
    QString downloads() const override;
    QString temporary() const override;

private:
    QString m_data;
};
