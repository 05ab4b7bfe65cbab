#pragma once
// A value or an error text. Used by the platform layers for operations that
// can fail on outside input (decoding, file reads, parsing) without exceptions.
#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace base {

struct Error {
    QString message;
};

template <typename T>
class Expected {
public:
    Expected(T value) : m_v(std::move(value)) {}
    Expected(Error error) : m_v(std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(m_v); }
    const T &value() const & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    const QString &error() const { return std::get<1>(m_v).message; }

private:
    std::variant<T, Error> m_v;
};

// For operations that return nothing on success.
class Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error.message)) {}
    static Status success() { return {}; }
    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error.value_or(QString()); }

private:
    std::optional<QString> m_error;
};

inline Error fail(QString message) { return Error{std::move(message)}; }

} // namespace base
