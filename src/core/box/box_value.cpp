/*
 * Implements the checked reads of BoxValue. Each accessor asks the variant for exactly the type it
 * returns and otherwise goes to wrongKind(), which names the actual and the wanted kind in a
 * BoxError. Nothing is converted between kinds, apart from a general list of texts that
 * toStringList() accepts.
 */
#include "core/box/box_value.h"

#include "core/box/box_error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace {

// Indexed by the variant's index, so the order must match both Kind and the variant's
// alternatives; a new kind needs its entry at the same place in all three.
const char *const kKindNames[] = {
    "Null",     "Int",        "Double", "Bool", "String",   "Bytes",  "IntList", "DoubleList",
    "BoolList", "StringList", "List",   "Map",  "DateTime", "BigInt", "Record",
};

// Being noreturn, it lets the accessors end in this call without a return statement.
[[noreturn]] void wrongKind(const BoxValue &v, const char *wanted) {
    throw BoxError(
        QStringLiteral("Box value is %1, not %2.").arg(v.kindName(), QLatin1String(wanted)));
}

// Turns a name such as "4Memo" into "Memo". __cxa_demangle() allocates its result with malloc(),
// hence the free() deleter; if it fails, the mangled name is used.
QString demangled(const char *mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

}  // namespace

QString BoxValue::kindName() const {
    // Records are named by their C++ type, which says more in a message than the bare kind.
    if (kind() == Kind::record) {
        return recordTypeName() + QStringLiteral(" record");
    }
    return QLatin1String(kKindNames[m_data.index()]);
}

QString BoxValue::recordTypeName() const {
    if (kind() != Kind::record) {
        return {};
    }
    return demangled(std::get<std::shared_ptr<const BoxRecord>>(m_data)->type().name());
}

// Strict about the kind: a value stored as the double 3.0 throws here.
qint64 BoxValue::toInt() const {
    if (const auto *v = std::get_if<qint64>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "Int");
}

double BoxValue::toDouble() const {
    if (const auto *v = std::get_if<double>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "Double");
}

bool BoxValue::toBool() const {
    if (const auto *v = std::get_if<bool>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "Bool");
}

QString BoxValue::toString() const {
    if (const auto *v = std::get_if<QString>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "String");
}

QByteArray BoxValue::toBytes() const {
    if (const auto *v = std::get_if<QByteArray>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "Bytes");
}

QList<qint64> BoxValue::toIntList() const {
    if (const auto *v = std::get_if<QList<qint64>>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "IntList");
}

QList<double> BoxValue::toDoubleList() const {
    if (const auto *v = std::get_if<QList<double>>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "DoubleList");
}

QList<bool> BoxValue::toBoolList() const {
    if (const auto *v = std::get_if<QList<bool>>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "BoolList");
}

// Returns a text list as it is and builds a new one from a general list. An empty general list
// gives an empty result, while a single element that is not a text, null included, makes the whole
// call throw.
QStringList BoxValue::toStringList() const {
    if (const auto *v = std::get_if<QStringList>(&m_data)) {
        return *v;
    }
    if (const auto *list = std::get_if<std::shared_ptr<const BoxList>>(&m_data)) {
        QStringList out;
        out.reserve((*list)->size());
        for (const BoxValue &element : **list) {
            if (element.kind() != Kind::string) {
                wrongKind(*this, "StringList");
            }
            out.append(element.toString());
        }
        return out;
    }
    wrongKind(*this, "StringList");
}

// Returns the list by value; QList shares its storage implicitly, so the elements are copied only
// if the caller changes the result.
BoxList BoxValue::toList() const {
    if (const auto *v = std::get_if<std::shared_ptr<const BoxList>>(&m_data)) {
        return **v;
    }
    wrongKind(*this, "List");
}

BoxMap BoxValue::toMap() const {
    if (const auto *v = std::get_if<std::shared_ptr<const BoxMap>>(&m_data)) {
        return **v;
    }
    wrongKind(*this, "Map");
}

DateTime BoxValue::toDateTime() const {
    if (const auto *v = std::get_if<DateTime>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "DateTime");
}

BoxBigInt BoxValue::toBigInt() const {
    if (const auto *v = std::get_if<BoxBigInt>(&m_data)) {
        return *v;
    }
    wrongKind(*this, "BigInt");
}

// The reference points into the shared record and is valid only while this value or another holder
// keeps that record alive.
const BoxRecord &BoxValue::toRecord() const {
    if (const auto *v = std::get_if<std::shared_ptr<const BoxRecord>>(&m_data)) {
        return **v;
    }
    wrongKind(*this, "Record");
}
