#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A text or none as a change-notifying value; lives on the user-interface thread.
class OptionalTextNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString> &value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(const std::optional<QString> &value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_value;
};
