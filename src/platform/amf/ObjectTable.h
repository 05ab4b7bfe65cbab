#pragma once
// The table of complex values a decoder has read, in the order they began, so
// that a later reference can name one by index. A value gets its slot when its
// reading starts and is filled in when it ends; a reference to a slot still
// being filled (a cycle, which values cannot hold) is refused.
#include "AmfValue.h"

#include <vector>

namespace amf {

class ObjectTable {
public:
    int reserve()
    {
        m_values.emplace_back();
        m_done.push_back(false);
        return int(m_values.size() - 1);
    }
    void complete(int index, const Value &v)
    {
        m_values[size_t(index)] = v;
        m_done[size_t(index)] = true;
    }
    // A value read in one step (no references inside it can point back).
    void add(const Value &v)
    {
        m_values.push_back(v);
        m_done.push_back(true);
    }
    // The value at index, or null with *problem saying why not.
    const Value *find(quint32 index, const char *what, QString *problem) const;
    int size() const { return int(m_values.size()); }
    // Room for `more` values past those there are.
    void reserveMore(qsizetype more)
    {
        m_values.reserve(m_values.size() + size_t(more));
        m_done.reserve(m_done.size() + size_t(more));
    }
    bool full() const { return m_values.size() == m_values.capacity(); }

private:
    std::vector<Value> m_values;
    std::vector<bool> m_done;
};

} // namespace amf
