#pragma once
// Sets environment variables for one test and puts the old values back afterwards, so tests can
// point HOME, XDG_CONFIG_HOME and friends at scratch folders without touching the real ones.

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwell::testing {

class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                qputenv(it->first.c_str(), *it->second);
            } else {
                qunsetenv(it->first.c_str());
            }
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        save(name);
        qputenv(name.c_str(), QByteArray::fromStdString(value));
    }

    void unset(const std::string& name)
    {
        save(name);
        qunsetenv(name.c_str());
    }

private:
    void save(const std::string& name)
    {
        std::optional<QByteArray> old;
        if (qEnvironmentVariableIsSet(name.c_str())) {
            old = qgetenv(name.c_str());
        }
        m_saved.emplace_back(name, std::move(old));
    }

    std::vector<std::pair<std::string, std::optional<QByteArray>>> m_saved;
};

} // namespace tarnwell::testing
