/*
 * The new text is stored before the signal, so listeners already read it through value().
 */
#include "core/common/optional_text_notifier.h"

void OptionalTextNotifier::setValue(const std::optional<QString> &value) {
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed();
    }
}
