#pragma once
// Member names that live as long as the program. A decoded record's keys are
// copies of these: a text over storage that is never freed carries no
// reference count, so taking a key into a record and dropping the record
// later cost no atomic operation per member (two for every member of every
// record otherwise, a fifth of a large answer's decode).
//
// Bounded, since names come from the wire: past kMaxNames names, or
// kMaxCharacters characters in all, or for a name longer than kMaxLength,
// intern() gives the name itself (an ordinary, counted text). Thread-safe.
#include <QString>

namespace amf {

class NamePool {
public:
    static constexpr qsizetype kMaxNames = 16384;
    static constexpr qsizetype kMaxCharacters = 512 * 1024;
    static constexpr qsizetype kMaxLength = 128;

    // A text equal to `name`, over the pool's storage when there is room.
    static QString intern(const QString &name);
    // How many names the pool holds (tests).
    static qsizetype size();
};

} // namespace amf
