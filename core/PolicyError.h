#pragma once
// The error for an invalid schedule setting or a saved file of the wrong shape. Its text names
// the problem ("daily limit", "saved data must be a JSON object"); what() is the sentence shown
// to people: "Invalid Tarnwell setting: " + text + ".".

#include <stdexcept>
#include <string>
#include <utility>

namespace tarnwell::core {

class PolicyError : public std::runtime_error
{
public:
    [[nodiscard]] static PolicyError invalid(std::string text) { return PolicyError(std::move(text)); }

    // The bare name of what is wrong, without the sentence around it.
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    explicit PolicyError(std::string text)
        : std::runtime_error("Invalid Tarnwell setting: " + text + "."), m_text(std::move(text))
    {
    }

    std::string m_text;
};

} // namespace tarnwell::core
