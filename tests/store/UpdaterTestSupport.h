#pragma once
// What the updater's tests need beyond the shared fakes: a wait that reports to GoogleTest, an
// Ed25519 key pair made by the test, and a loopback HTTP server. Nothing here reaches the network.

#include "testsupport/TestFiles.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::store;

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

// A `sleep` first on PATH for as long as it lives, which notes each run in a tally and then sleeps
// as asked: a test sees a polling shell (the hand-over's) look again, and so that it still waits,
// without sleeping itself.
class CountingSleep
{
public:
    // Writes the stand-in into `folder`/bin and its tally beside.
    explicit CountingSleep(const std::filesystem::path& folder) : m_tally(folder / "sleeps")
    {
        tarnwell::testing::writeText(folder / "bin" / "sleep",
                                     "#!/bin/sh\necho >> '" + m_tally.string() +
                                         "'\nexec /bin/sleep \"$@\"\n",
                                     std::filesystem::perms::owner_all);
        m_environment.set("PATH", (folder / "bin").string() + ":" + qgetenv("PATH").toStdString());
    }

    // How many times it has been run.
    [[nodiscard]] long count() const
    {
        const std::string tally = tarnwell::testing::readText(m_tally);
        return static_cast<long>(std::count(tally.begin(), tally.end(), '\n'));
    }

private:
    std::filesystem::path m_tally;
    tarnwell::testing::ScopedEnvironment m_environment;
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
        QByteArray headers; // further header lines, each ending in "\r\n"
        int trickleMs = 0;  // when set, the body goes out one byte at a time, this far apart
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
    void serve(const std::string& path, QByteArray body, int status = 200, QByteArray headers = {})
    {
        m_routes[path] = {status, std::move(body), std::move(headers)};
    }
    // Serves `path` as a slow server does: the head at once, then a byte every `intervalMs`.
    void serveTrickling(const std::string& path, QByteArray body, int intervalMs)
    {
        m_routes[path] = {200, std::move(body), {}, intervalMs};
    }
    // The value of header `name` in the last request for `path`; empty when it had none.
    [[nodiscard]] QByteArray requestHeader(const std::string& path, const QByteArray& name) const
    {
        const auto it = m_heads.find(path);
        if (it == m_heads.end()) {
            return {};
        }
        for (const QByteArray& line : it->second.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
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
                m_heads[path] = buffer->left(buffer->indexOf("\r\n\r\n"));
                const auto it = m_routes.find(path);
                const Response response =
                    it == m_routes.end() ? Response{404, "not found", {}, 0} : it->second;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                                  " Status\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                                  "\r\nConnection: close\r\n" + response.headers + "\r\n";
                if (response.trickleMs > 0) {
                    socket->write(head);
                    trickle(socket, response);
                    return;
                }
                socket->write(head + response.body);
                socket->disconnectFromHost();
            });
        }
    }

    static void trickle(QTcpSocket* socket, const Response& response)
    {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, sent, body = response.body] {
            if (*sent < body.size()) {
                socket->write(body.mid((*sent)++, 1));
            } else {
                socket->disconnectFromHost();
            }
        });
        timer->start(response.trickleMs);
    }

    QTcpServer m_server;
    std::map<std::string, Response> m_routes;
    std::vector<std::string> m_asked;
    std::map<std::string, QByteArray> m_heads;
};

} // namespace tarnwell::testing
