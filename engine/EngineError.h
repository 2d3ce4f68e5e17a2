#pragma once
// The engine's error record: a kind spelled like a scripting language's exception name and a
// human-readable message. Callers that show an error show its description (the message alone);
// callers that need the class of failure read the kind.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwell::engine {

class EngineError : public std::exception
{
public:
    // The kinds in use.
    static constexpr std::string_view valueError = "ValueError";           // invalid data, refused request
    static constexpr std::string_view osError = "OSError";                 // file-system or process failure
    static constexpr std::string_view jsonDecodeError = "JSONDecodeError"; // a file that is not JSON
    static constexpr std::string_view timeoutError = "TimeoutError";       // activity lock not obtained
    static constexpr std::string_view timeoutExpired = "TimeoutExpired";   // self-test ran too long

    EngineError(std::string kind, std::string message)
        : m_kind(std::move(kind)), m_message(std::move(message))
    {
    }

    [[nodiscard]] static EngineError value(std::string message)
    {
        return EngineError(std::string(valueError), std::move(message));
    }
    [[nodiscard]] static EngineError os(std::string message)
    {
        return EngineError(std::string(osError), std::move(message));
    }

    [[nodiscard]] const std::string& kind() const { return m_kind; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    // The message alone, without the kind.
    [[nodiscard]] const std::string& description() const { return m_message; }
    [[nodiscard]] const char* what() const noexcept override { return m_message.c_str(); }

    friend bool operator==(const EngineError& a, const EngineError& b)
    {
        return a.m_kind == b.m_kind && a.m_message == b.m_message;
    }

private:
    std::string m_kind;
    std::string m_message;
};

} // namespace tarnwell::engine
