/*
 * Maps each type number to the one adapter that handles it: registration refuses a taken number
 * instead of replacing its adapter, and lookup answers null for an unknown one.
 */
#include "core/box/box_codec.h"

#include "core/box/box_error.h"
#include "core/box/box_format.h"

void BoxAdapterRegistry::registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter) {
    const int id = adapter->typeId();
    if (id < 0 || id > BoxFormat::kMaxTypeId) {
        throw BoxError(QStringLiteral("TypeId %1 is out of range: adapters take 0 to %2.")
                           .arg(id)
                           .arg(BoxFormat::kMaxTypeId));
    }
    if (m_adapters.contains(id)) {
        throw BoxError(QStringLiteral("There is already a TypeAdapter for typeId %1.").arg(id));
    }
    // The map's share keeps pointers handed out by find() valid.
    m_adapters.emplace(id, std::move(adapter));
}

const BoxTypeAdapter *BoxAdapterRegistry::find(int typeId) const {
    const auto it = m_adapters.find(typeId);
    return it == m_adapters.end() ? nullptr : it->second.get();
}
