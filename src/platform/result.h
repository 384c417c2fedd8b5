// Result of an operation that can fail, and the byte buffer used by the file
// and cipher interfaces. Failures carry a message meant for the log or a
// popup; they never hold secrets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Expo::Platform {

using Bytes = std::vector<std::uint8_t>;

// The failure side of a Result: a message for people, not for code.
struct Failure {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // A success holding the value.
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}  // A failure.

    bool Ok() const { return m_state.index() == 0; }            // True on success.
    explicit operator bool() const { return Ok(); }             // Same as Ok().
    T& Value() & { return std::get<0>(m_state); }               // The value; only valid when Ok().
    const T& Value() const& { return std::get<0>(m_state); }    // The value; only valid when Ok().
    T&& Value() && { return std::get<0>(std::move(m_state)); }  // Moves the value out; only when Ok().
    T& operator*() & { return Value(); }                        // The value; only valid when Ok().
    const T& operator*() const& { return Value(); }             // The value; only valid when Ok().
    T* operator->() { return &Value(); }                        // The value; only valid when Ok().
    const T* operator->() const { return &Value(); }            // The value; only valid when Ok().
    const std::string& Error() const {                          // The failure message; empty on success.
        static const std::string kNone;
        return Ok() ? kNone : std::get<1>(m_state).message;
    }

private:
    std::variant<T, Failure> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;                                                               // A success.
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.message)) {}  // A failure.

    bool Ok() const { return !m_failed; }                 // True on success.
    explicit operator bool() const { return Ok(); }       // Same as Ok().
    const std::string& Error() const { return m_error; }  // The failure message; empty on success.

private:
    bool m_failed = false;
    std::string m_error;
};

}  // namespace Expo::Platform
