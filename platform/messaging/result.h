#pragma once
// Failures below the controls are values: a Result<T> holds a value or an EngineError
// (an errc number and an English text). The controls turn them into platform::Error.

#include "platform/messaging/errors.h"

#include <QString>

#include <utility>
#include <variant>

namespace messaging {

struct EngineError
{
    int number = 0; // one of messaging::errc
    QString text;   // English, for the user
};

template <class T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(EngineError error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() & { return std::get<0>(m_v); }
    const T &value() const & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    const EngineError &error() const { return std::get<1>(m_v); }

private:
    std::variant<T, EngineError> m_v;
};

struct Done
{
};
using Status = Result<Done>;

inline EngineError fail(int number, QString text) { return EngineError{number, std::move(text)}; }

} // namespace messaging
