#pragma once
// The values of the records a decoder is reading, one stack for all of them:
// a record pushes its members' values as it reads them (a nested record
// pushes above them and takes its own off before the outer one goes on) and
// at its end takes them off in one list of exactly their number. Pushing is
// a store, not a list append with its checks and regrowing, and a record's
// list is made once at its final size. Values are relocatable, so moving
// them between the stack and a list is a copy of their bytes.
#include "AmfValue.h"

#include <QList>
#include <cstdlib>
#include <cstring>
#include <new>

namespace amf {

class ValueStack {
public:
    ValueStack() = default;
    ValueStack(const ValueStack &) = delete;
    ValueStack &operator=(const ValueStack &) = delete;
    ~ValueStack()
    {
        truncate(0);
        std::free(m_data);
    }

    qsizetype size() const { return m_size; }
    Value &operator[](qsizetype i) { return m_data[i]; }
    // Where the values from `from` up lie (null while the stack has never held one).
    Value *from(qsizetype from) { return m_data ? m_data + from : nullptr; }

    // In line wherever it is used: a decoder pushes every member.
    Q_ALWAYS_INLINE void push(Value &&v)
    {
        if (m_size == m_capacity) grow();
        new (m_data + m_size) Value(std::move(v));
        ++m_size;
    }
    // The values from `from` up, as a list of their own; the stack drops to `from`.
    QList<Value> take(qsizetype from)
    {
        const qsizetype n = m_size - from;
        if (n <= 0) return {};
        const auto block = QTypedArrayData<Value>::allocate(n);
        if (!block.first) throw std::bad_alloc();
        std::memcpy(static_cast<void *>(block.second), m_data + from, size_t(n) * sizeof(Value));
        m_size = from;
        return QList<Value>(QArrayDataPointer<Value>(block.first, block.second, n));
    }
    // Drops the values from `from` up without destroying them: their bytes
    // have moved elsewhere (Value::record() from names and values).
    void forget(qsizetype from) { m_size = from; }
    // Drops the values from `from` up (a record that failed).
    void truncate(qsizetype from)
    {
        while (m_size > from) m_data[--m_size].~Value();
    }

private:
    void grow()
    {
        const qsizetype capacity = m_capacity ? m_capacity * 2 : 256;
        void *data = std::realloc(static_cast<void *>(m_data), size_t(capacity) * sizeof(Value));
        if (!data) throw std::bad_alloc();
        m_data = static_cast<Value *>(data);
        m_capacity = capacity;
    }

    Value *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace amf
