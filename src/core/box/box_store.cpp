/*
 * Keeps one open Box per lower-cased name, so "Notes" and "notes" are the same box. openBox()
 * creates and opens, box() finds only open ones, and closing leaves the object in place, because
 * callers hold plain pointers that the store owns until it is destroyed.
 */
#include "core/box/box_store.h"

#include "core/box/box.h"
#include "core/box/box_error.h"
#include "core/box/box_files.h"
#include "core/box/box_log.h"

#include <QDir>

Q_LOGGING_CATEGORY(lcBoxStore, "tarno.boxstore")

BoxStore::BoxStore(const QString &directory) : m_directory(QDir(directory).absolutePath()) {
    if (BoxFiles::ensurePrivateDirectory(m_directory)) {
        qCWarning(lcBoxStore).noquote()
            << QStringLiteral(
                   "[BoxStore] %1 was readable by other users; it is now the owner's "
                   "alone.")
                   .arg(m_directory);
    }
}

BoxStore::~BoxStore() {
    closeAll();
    // Deleted here, while m_adapters, whose address every box was given, still exists.
    qDeleteAll(m_boxes);
    qDeleteAll(m_closedBoxes);
}

void BoxStore::registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter) {
    // Open boxes read the adapters from their writer threads.
    for (const Box *b : std::as_const(m_boxes)) {
        if (b->isOpen()) {
            throw BoxError(QStringLiteral("Adapters must be registered before a box is opened."));
        }
    }
    m_adapters.registerAdapter(std::move(adapter));
}

Box *BoxStore::openBox(const QString &name) {
    const QString key = name.toLower();
    if (Box *open = box(key)) {
        return open;
    }
    // Set aside first, since insert() below would overwrite the only pointer to it.
    if (Box *closed = m_boxes.take(key)) {
        m_closedBoxes.append(closed);
    }
    // If open() throws, the unique_ptr deletes the new box and the name stays unregistered.
    auto created = std::unique_ptr<Box>(new Box(name, nullptr));
    created->open(m_directory, &m_adapters);
    Box *opened = created.release();
    m_boxes.insert(key, opened);
    return opened;
}

Box *BoxStore::box(const QString &name) const {
    Box *found = m_boxes.value(name.toLower());
    return found && found->isOpen() ? found : nullptr;
}

bool BoxStore::isOpen(const QString &name) const {
    return box(name) != nullptr;
}

void BoxStore::closeAll() {
    for (Box *b : std::as_const(m_boxes)) {
        b->close();
    }
}
