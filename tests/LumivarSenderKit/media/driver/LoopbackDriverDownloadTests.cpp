#include "LumivarSenderKit/media/driver/LoopbackDriverDownload.h"

#include "Base/ManualQueue.h"
#include "Platform/crypto/Crypto.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using testing::HasSubstr;

/// Answers every request on loopback with one status and body, as a web server of the driver's maker would.
class LoopbackServer {
public:
    LoopbackServer() {
        // No port is given, so the system picks a free one, and address() has to ask the server
        // which it was.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    // The status and body are read when a request arrives, not when the server is
                    // made, so a test may change them between two fetches.
                    socket->write(fmt::format("HTTP/1.1 {} X\r\nContent-Length: {}\r\nConnection: close\r\n\r\n",
                                              status, body.size())
                                      .c_str());
                    socket->write(body.data(), static_cast<qint64>(body.size()));
                    // Closes only once the bytes written above have gone out.
                    socket->disconnectFromHost();
                });
                // Deletion is put off to the event loop, as the socket is still emitting its own
                // signal here.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Must be called before close(), after which the server no longer knows its port.
    std::string address() const {
        return fmt::format("http://127.0.0.1:{}/BlackHole2ch-0.6.1.pkg", server_.serverPort());
    }
    void close() { server_.close(); }

    int status = 200;
    std::string body;

private:
    QTcpServer server_;
};

std::string digestOf(const std::string& text) {
    // Two lowercase hex digits for each byte, so that 10 becomes "0a" and the 32 bytes of a
    // SHA-256 give 64 characters.
    return fmt::format("{:02x}", fmt::join(platform::Crypto::sha256({bytesOf(text)}), ""));
}

struct LoopbackDriverDownloadTest : testing::Test {
    /// Never destroyed, as the app's own is not: Qt 6.8's network module, once used, tears down at exit what it keeps
    /// for the application, and then meets it again when an application made before that goes, and crashes.
    static void SetUpTestSuite() {
        // The application keeps references to the count and the arguments rather than copies, so
        // they are static and last as long as it does.
        static int count = 1;
        static char name[] = "download_tests";
        static char* arguments[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(count, arguments);
    }

    LoopbackDriverDownloadTest() { server.body = "the installer of the loopback driver"; }

    // Size and digest are taken from the body at the time of the call; a source made earlier no
    // longer matches once the body changes.
    LoopbackDriverSource source() const {
        return {server.address(), "https://maker.example/driver", server.body.size(), digestOf(server.body)};
    }

    // Blocks until the download has answered. The callback writes into a local variable, so this
    // must not return before it has run.
    LoopbackDriverDownload::Result fetch(const std::optional<LoopbackDriverSource>& wanted) {
        std::optional<LoopbackDriverDownload::Result> result;
        download.fetch(wanted, [&](LoopbackDriverDownload::Result answer) { result = std::move(answer); });
        while (!result) {
            // The limit of 20 ms gives the queues their turn even while the network is busy. The
            // worker is drained before main, so that what it posts there is delivered in the same
            // round.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            worker->drain();
            main->drain();
        }
        return *result;
    }

    // Gives the refusal's message, or an empty text when the download passed, so comparing it with
    // a message also fails on an unexpected success.
    std::string problem(const std::optional<LoopbackDriverSource>& wanted) {
        const auto result = fetch(wanted);
        return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
    }

    test::TemporaryFolder folder;
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    std::shared_ptr<ManualQueue> worker = std::make_shared<ManualQueue>();
    // Built from the three members above, which therefore have to be declared before it.
    LoopbackDriverDownload download{folder / "downloads", main, worker};
    LoopbackServer server;
};

TEST_F(LoopbackDriverDownloadTest, TheExpectedInstallerPassesAndReplacesAStaleOne) {
    platform::writeFileAtomically(download.package(), "stale");
    const auto result = fetch(source());
    // The message is only evaluated when the assertion fails, which is when the variant does hold
    // a text.
    ASSERT_TRUE(std::holds_alternative<Path>(result)) << std::get<std::string>(result);
    EXPECT_EQ(std::get<Path>(result), download.package());
    EXPECT_EQ(platform::readFile(download.package()), server.body);
}

TEST_F(LoopbackDriverDownloadTest, AnInstallerOfAnotherDigestOrSizeIsRefused) {
    // The size still matches, so the digest alone decides, and the message names the digest that
    // was really received.
    auto wrongDigest = source();
    wrongDigest.digest = std::string(64, '0');
    EXPECT_EQ(problem(wrongDigest), "not the expected installer (SHA-256 " + digestOf(server.body) + ")");
    // It stays where it is, for whoever wants to look.
    EXPECT_EQ(platform::readFile(download.package()), server.body);

    // The body has 36 bytes. Expecting 37 gives "36 bytes, not 37", found at the end; expecting 35
    // gives "more than 35 bytes", which names the limit and not what was received.
    auto larger = source();
    larger.size += 1;
    EXPECT_EQ(problem(larger),
              fmt::format("not the expected installer ({} bytes, not {})", server.body.size(), larger.size));
    auto smaller = source();
    smaller.size -= 1;
    EXPECT_EQ(problem(smaller), fmt::format("not the expected installer (more than {} bytes)", smaller.size));
}

TEST_F(LoopbackDriverDownloadTest, AnUnsetSourceRefusesAtOnce) {
    EXPECT_EQ(problem(std::nullopt), "this build names no place to download it from");

    // Accepted as it stands, so each refusal below comes down to the one key that was spoilt.
    const platform::PropertyList complete({{"ZURLoopbackDriverAddress", "https://maker.example/b.pkg"},
                                           {"ZURLoopbackDriverPage", "https://maker.example/"},
                                           {"ZURLoopbackDriverSize", "4096"},
                                           {"ZURLoopbackDriverDigest", std::string(64, 'f')}});
    ASSERT_TRUE(LoopbackDriverSource::configured(complete));
    EXPECT_EQ(LoopbackDriverSource::configured(complete)->size, 4096u);
    // Besides missing keys, these are a scheme that is not for the web, a size of zero, a size
    // with a letter behind it, a digest that is not hex, and one of the right length in capitals.
    const std::vector<std::pair<std::string, std::string>> spoilt = {
        {"ZURLoopbackDriverAddress", ""},    {"ZURLoopbackDriverAddress", "file:///etc/passwd"},
        {"ZURLoopbackDriverSize", "0"},      {"ZURLoopbackDriverSize", "4k"},
        {"ZURLoopbackDriverDigest", "$(x)"}, {"ZURLoopbackDriverDigest", std::string(64, 'F')},
        {"ZURLoopbackDriverPage", ""},
    };
    for (const auto& [key, text] : spoilt) {
        std::map<std::string, platform::PropertyList::Value, std::less<>> values = {
            {"ZURLoopbackDriverAddress", "https://maker.example/b.pkg"},
            {"ZURLoopbackDriverPage", "https://maker.example/"},
            {"ZURLoopbackDriverSize", "4096"},
            {"ZURLoopbackDriverDigest", std::string(64, 'f')}};
        // An empty text in the table stands for a key that is absent, not for one with an empty
        // value.
        if (text.empty()) {
            values.erase(key);
        } else {
            values[key] = text;
        }
        EXPECT_FALSE(LoopbackDriverSource::configured(platform::PropertyList(values))) << key << " = " << text;
    }
}

TEST_F(LoopbackDriverDownloadTest, AServerThatRefusesOrIsGoneSaysSo) {
    server.status = 404;
    EXPECT_EQ(problem(source()), "the server answered 404");

    // Taken while the server still listens, since the port is part of the address.
    const auto gone = source();
    server.close();
    EXPECT_THAT(problem(gone), HasSubstr("refused"));
}

} // namespace
} // namespace lumivar::sender
