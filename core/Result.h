#pragma once
// A value or the reason there is none: what the low-level helpers that wrap POSIX calls return
// (g++ 12 has no std::expected). It is [[nodiscard]], so a failure cannot be dropped by accident;
// a caller that tolerates one on purpose writes (void) and says why in a comment. Operations
// above these helpers turn a failure into the typed error they throw (EngineError, ...).
//
//     Result<std::string> read(...);           // a value or a Failure
//     Result<void> write(...);                 // success or a Failure
//     return failure(errno, "Could not read " + name);
//     if (auto bytes = read(path)) { use(*bytes); } else { report(bytes.error().message); }

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarnwell::core {

// Why a low-level operation failed: the errno value (0 when none applies) and a sentence for
// people that names what failed ("Could not read state.json").
struct Failure
{
    int code = 0;
    std::string message;

    friend bool operator==(const Failure&, const Failure&) = default;
};

// An error on its way into a Result (the counterpart of std::unexpected).
template <typename E> struct Unexpected
{
    E error;
};

template <typename E> [[nodiscard]] Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return Unexpected<std::decay_t<E>>{std::forward<E>(error)};
}

// The usual failure: an errno value and its sentence.
[[nodiscard]] inline Unexpected<Failure> failure(int code, std::string message)
{
    return Unexpected<Failure>{Failure{code, std::move(message)}};
}

template <typename T, typename E = Failure> class [[nodiscard]] Result
{
public:
    static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>, "Result holds values");

    Result(const T& value) : m_state(std::in_place_index<0>, value) {}
    Result(T&& value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Result(Unexpected<G> error) : m_state(std::in_place_index<1>, std::move(error.error))
    {
    }

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only after ok() (a failed Result throws std::bad_variant_access).
    [[nodiscard]] T& value() & { return std::get<0>(m_state); }
    [[nodiscard]] const T& value() const& { return std::get<0>(m_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] T& operator*() & { return value(); }
    [[nodiscard]] const T& operator*() const& { return value(); }
    [[nodiscard]] T&& operator*() && { return std::move(*this).value(); }
    [[nodiscard]] T* operator->() { return &value(); }
    [[nodiscard]] const T* operator->() const { return &value(); }

    // The error; only when !ok().
    [[nodiscard]] const E& error() const { return std::get<1>(m_state); }

    // The value, or `fallback` after a failure.
    template <typename U> [[nodiscard]] T valueOr(U&& fallback) const&
    {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U> [[nodiscard]] T valueOr(U&& fallback) &&
    {
        return ok() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> m_state;
};

// Success without a value, or an error. Default-constructed: success (`return {};`).
template <typename E> class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    template <typename G> Result(Unexpected<G> error) : m_error(std::move(error.error)), m_failed(true) {}

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The error; only when !ok().
    [[nodiscard]] const E& error() const { return m_error; }

private:
    E m_error{};
    bool m_failed = false;
};

} // namespace tarnwell::core
