/*
 * Creates three subdirectories of a temporary root up front, so the paths returned already exist;
 * by default QTemporaryDir deletes the tree when this object is destroyed.
 */
#include "support/fake_directories.h"

#include <QDir>

FakeDirectories::FakeDirectories() {
    QDir(root.path()).mkpath(QStringLiteral("documents"));
    QDir(root.path()).mkpath(QStringLiteral("downloads"));
    QDir(root.path()).mkpath(QStringLiteral("tmp"));
}

QString FakeDirectories::documents() const {
    return root.filePath(QStringLiteral("documents"));
}
QString FakeDirectories::downloads() const {
    return root.filePath(QStringLiteral("downloads"));
}
QString FakeDirectories::temporary() const {
    return root.filePath(QStringLiteral("tmp"));
}
