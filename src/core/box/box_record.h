#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

// A value of a registered record type (type byte 32 + typeId). Records are made as a
// BoxRecordOf<T>, which holds its value inline: a decoded record costs one allocation,
// and a box holds one per key.
class BoxRecord {
public:
    virtual ~BoxRecord() = default;
    BoxRecord(const BoxRecord &) = delete;
    BoxRecord &operator=(const BoxRecord &) = delete;

    int typeId() const { return m_typeId; }
    // The C++ type of the value.
    virtual const std::type_info &type() const = 0;
    // The value when it is a `T`; nullptr otherwise.
    template <typename T>
    const T *as() const;

protected:
    explicit BoxRecord(int typeId) : m_typeId(typeId) {}

private:
    int m_typeId;
};

template <typename T>
class BoxRecordOf final : public BoxRecord {
public:
    template <typename... Args>
    explicit BoxRecordOf(int typeId, Args &&...args)
        : BoxRecord(typeId), value(std::forward<Args>(args)...) {}

    const std::type_info &type() const override { return typeid(T); }

    T value;
};

template <typename T>
const T *BoxRecord::as() const {
    using Value = std::remove_cv_t<T>;
    return type() == typeid(Value) ? &static_cast<const BoxRecordOf<Value> *>(this)->value
                                   : nullptr;
}
