#pragma once

#include "core/box/box_record.h"
#include "core/common/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <variant>

class BoxValue;

using BoxList = QList<BoxValue>;
using BoxMap = QList<std::pair<BoxValue, BoxValue>>;

// A decimal big integer, kept as its text.
struct BoxBigInt {
    QString decimal;
    bool operator==(const BoxBigInt &) const = default;
};

// One value of a box: what a frame's value bytes decode to.
class BoxValue {
public:
    enum class Kind {
        null,
        integer,
        real,
        boolean,
        string,
        bytes,
        integerList,
        realList,
        booleanList,
        stringList,
        list,
        map,
        dateTime,
        bigInt,
        record,
    };

    BoxValue() = default;
    BoxValue(std::nullptr_t) {}
    BoxValue(qint64 v) : m_data(v) {}
    BoxValue(int v) : m_data(static_cast<qint64>(v)) {}
    BoxValue(double v) : m_data(v) {}
    BoxValue(bool v) : m_data(v) {}
    BoxValue(const QString &v) : m_data(v) {}
    BoxValue(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}
    BoxValue(const QByteArray &v) : m_data(v) {}
    BoxValue(const QList<qint64> &v) : m_data(v) {}
    BoxValue(const QList<double> &v) : m_data(v) {}
    BoxValue(const QList<bool> &v) : m_data(v) {}
    BoxValue(const QStringList &v) : m_data(v) {}
    BoxValue(const BoxList &v) : m_data(std::make_shared<const BoxList>(v)) {}
    BoxValue(const BoxMap &v) : m_data(std::make_shared<const BoxMap>(v)) {}
    BoxValue(const DateTime &v) : m_data(v) {}
    BoxValue(const BoxBigInt &v) : m_data(v) {}
    BoxValue(std::shared_ptr<const BoxRecord> v) : m_data(std::move(v)) {}

    template <typename T>
    static BoxValue record(int typeId, T value) {
        return BoxValue(std::make_shared<const BoxRecordOf<T>>(typeId, std::move(value)));
    }

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool isNull() const { return kind() == Kind::null; }
    // A name for messages ("String", "Memo record", ...).
    QString kindName() const;
    // The C++ type name of a record's value ("Memo"); empty for other kinds.
    QString recordTypeName() const;

    // Accessors; each throws BoxError when the value is of another kind.
    qint64 toInt() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    QByteArray toBytes() const;
    QList<qint64> toIntList() const;
    QList<double> toDoubleList() const;
    QList<bool> toBoolList() const;
    // Accepts a text list (type 9) and a general list whose elements are all texts (type 10).
    QStringList toStringList() const;
    BoxList toList() const;
    BoxMap toMap() const;
    DateTime toDateTime() const;
    BoxBigInt toBigInt() const;
    const BoxRecord &toRecord() const;

    // The record's value when this is a record of `T`; nullptr otherwise.
    template <typename T>
    const T *recordAs() const {
        if (kind() != Kind::record) {
            return nullptr;
        }
        return std::get<std::shared_ptr<const BoxRecord>>(m_data)->as<T>();
    }

    // Where a record's value lives, without reading it (to ask the cache for it ahead of
    // use); nullptr for other kinds.
    const void *recordAddress() const {
        const auto *record = std::get_if<std::shared_ptr<const BoxRecord>>(&m_data);
        return record != nullptr ? record->get() : nullptr;
    }

private:
    // Index order matches Kind. Lists, maps and records sit behind shared pointers so that
    // the variant stays small and copies stay cheap.
    std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QList<qint64>,
                 QList<double>, QList<bool>, QStringList, std::shared_ptr<const BoxList>,
                 std::shared_ptr<const BoxMap>, DateTime, BoxBigInt,
                 std::shared_ptr<const BoxRecord>>
        m_data;
};
