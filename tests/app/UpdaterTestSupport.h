#pragma once
// Stand-ins for the updater's and the move's tests: the installation, the window layer's
// prompter, focus and opener, the scene, the Trash and a preference store, plus an Ed25519 key
// pair made by the test and a loopback HTTP server. Nothing here reaches the network, the real
// home folder or the desktop.

#include "app/Desktop.h"
#include "app/Platform.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::app::updatertest {

// Runs the event loop until `condition` holds, for at most `timeoutMs`. QtTest's QTRY_ and
// QCOMPARE macros report to QtTest only: under GoogleTest a failed one returns from the test,
// which then passes. Waits go through this instead: ASSERT_TRUE(eventually([&] { return …; })).
template <typename Condition>
[[nodiscard]] ::testing::AssertionResult eventually(Condition condition, int timeoutMs = 10000)
{
    if (QTest::qWaitFor(condition, timeoutMs)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "still false after " << timeoutMs << " ms";
}

class FakeInstallation final : public Installation
{
public:
    bool installed = true;
    std::string bundle;
    std::map<std::string, std::string, std::less<>> entries;

    [[nodiscard]] bool isInstalledApp() const override { return installed; }
    [[nodiscard]] std::string bundlePath() const override { return bundle; }
    [[nodiscard]] std::string executableFolder() const override { return bundle + "/Contents/bin"; }
    [[nodiscard]] std::optional<std::string> info(std::string_view key) const override
    {
        if (!installed) {
            return std::nullopt;
        }
        const auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    [[nodiscard]] bool stillPresent() const override { return true; }
};

// Answers alerts from a queue; with the queue empty it chooses the cancel button (or the first).
class ScriptedPrompter final : public Prompter
{
public:
    std::deque<Answer> answers;
    std::vector<Alert> alerts;

    Answer ask(const Alert& alert) override
    {
        alerts.push_back(alert);
        if (answers.empty()) {
            return Answer{alert.cancelButton.value_or(0), false};
        }
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void about(const std::string&, const std::string&) override {}
};

class FakeFocus final : public FocusQuery
{
public:
    bool focused = false;
    [[nodiscard]] bool applicationHasFocus() const override { return focused; }
};

class FakeOpener final : public UrlOpener
{
public:
    std::vector<std::string> opened;
    bool open(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

class FakeScene final : public Scene
{
public:
    int quits = 0;
    void bringDashboardForward() override {}
    void quit() override { ++quits; }
};

// Moves items into its own folder, or refuses when told to.
class FakeTrash final : public Trash
{
public:
    explicit FakeTrash(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    bool refuse = false;
    std::vector<std::string> trashed;

    bool moveToTrash(const std::string& path) override
    {
        if (refuse) {
            return false;
        }
        std::error_code error;
        std::filesystem::create_directories(m_folder, error);
        std::filesystem::rename(path, m_folder / std::to_string(trashed.size()), error);
        if (error) {
            return false;
        }
        trashed.push_back(path);
        return true;
    }

private:
    std::filesystem::path m_folder;
};

class FakePreferences final : public uimodel::Preferences
{
public:
    std::map<std::string, bool, std::less<>> booleans;

    [[nodiscard]] std::optional<std::string> string(std::string_view) const override { return std::nullopt; }
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const override
    {
        const auto it = booleans.find(key);
        return it == booleans.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    void setString(std::string_view, const std::string&) override {}
    void setBoolean(std::string_view key, bool value) override { booleans[std::string(key)] = value; }
};

// Sets (or, with no value, removes) an environment variable for the life of the guard.
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        apply(value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() { apply(m_old); }

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

// An Ed25519 key pair made afresh for the test.
class SigningKey
{
public:
    SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

    // The public half as Info.json holds it: base64 of the 32 raw bytes.
    [[nodiscard]] std::string publicBase64() const
    {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size);
        return QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size))
            .toBase64()
            .toStdString();
    }

    // The base64 of the signature of `message`.
    [[nodiscard]] std::string sign(std::string_view message) const
    {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), signature, &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(size))
            .toBase64()
            .toStdString();
    }

private:
    struct Free
    {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> m_key;
};

// A small HTTP/1.1 server on 127.0.0.1 that answers GET requests from a table of paths, one
// request per connection, and records what was asked.
class LoopbackServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
    };

    LoopbackServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    [[nodiscard]] std::string url(std::string_view path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + std::string(path);
    }
    void serve(const std::string& path, QByteArray body, int status = 200)
    {
        m_routes[path] = {status, std::move(body)};
    }
    [[nodiscard]] int requests(const std::string& path) const
    {
        int count = 0;
        for (const std::string& asked : m_asked) {
            count += asked == path ? 1 : 0;
        }
        return count;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n")) {
                    return;
                }
                const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const std::string path = words.size() > 1 ? words[1].toStdString() : std::string();
                m_asked.push_back(path);
                const auto it = m_routes.find(path);
                const Response response = it == m_routes.end() ? Response{404, "not found"} : it->second;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                                  " Status\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                                  "\r\nConnection: close\r\n\r\n";
                socket->write(head + response.body);
                socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    std::map<std::string, Response> m_routes;
    std::vector<std::string> m_asked;
};

} // namespace tarnwell::app::updatertest
