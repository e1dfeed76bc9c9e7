#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <string>
#include <vector>

namespace lumivar::test {

/// A plain HTTP server on the loopback interface that answers each GET with one of its files, or 404, and closes.
/// Runs on the thread's Qt event loop.
class FeedServer {
public:
    /// By path, such as "/feed.json".
    std::map<std::string, std::string> files;
    /// The paths asked for, in order.
    std::vector<std::string> requests;

    FeedServer() {
        if (!server_.listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen");
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
            }
        });
    }

    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

private:
    void answer(QTcpSocket& socket) {
        if (!socket.canReadLine()) return;
        const QList<QByteArray> request = socket.readLine().trimmed().split(' ');
        const std::string path = request.size() > 1 ? request[1].toStdString() : "";
        requests.push_back(path);
        const auto found = files.find(path);
        const std::string body = found == files.end() ? "" : found->second;
        const std::string status = found == files.end() ? "404 Not Found" : "200 OK";
        const std::string head = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        socket.write(head.data(), static_cast<qint64>(head.size()));
        socket.write(body.data(), static_cast<qint64>(body.size()));
        QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket.disconnectFromHost();
    }

    QTcpServer server_;
};

} // namespace lumivar::test
