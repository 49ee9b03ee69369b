#pragma once

#include "core/box/box_codec.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class Box;

// The boxes of one directory. Box file names are the lower-cased box name with the
// extension of box_format.h.
class BoxStore {
public:
    // Creates the directory (with its parents) when missing, owner-only (0700); an
    // existing one open to other users is narrowed to 0700, with one log line.
    explicit BoxStore(const QString &directory);
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    const QString &directory() const { return m_directory; }

    // Throws BoxError when the number is already registered or a box is open.
    void registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter);
    const BoxAdapterRegistry &adapters() const { return m_adapters; }

    // Opens (or returns the already open) box. Throws BoxError when the file cannot be
    // read, a frame with a valid checksum cannot be decoded, or another process holds
    // the box's lock.
    Box *openBox(const QString &name);
    Box *box(const QString &name) const;
    bool isOpen(const QString &name) const;

    void closeAll();

private:
    QString m_directory;
    BoxAdapterRegistry m_adapters;
    // Open boxes by lower-cased name. Boxes closed by their users stay alive in
    // m_closedBoxes until the store goes, so pointers to them keep failing cleanly.
    QHash<QString, Box *> m_boxes;
    QList<Box *> m_closedBoxes;
};
