#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The signal of every value notifier. Qt's meta-object compiler does not take class
// templates, so the signal lives on this base and the value on ValueNotifier<T>.
class ValueNotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A value that tells its listeners when it changes; lives on the user-interface thread.
// Starts as T's default value.
template <typename T>
class ValueNotifier : public ValueNotifierBase {
public:
    using ValueNotifierBase::ValueNotifierBase;

    const T &value() const { return m_value; }
    // Emits changed() only when the value differs.
    void setValue(const T &value) {
        if (m_value == value) {
            return;
        }
        m_value = value;
        Q_EMIT changed();
    }

private:
    T m_value{};
};

using OptionalTextNotifier = ValueNotifier<std::optional<QString>>;
