/*
 * Relays TCP connections between loopback clients and a server port, counts the bytes the clients
 * send, and breaks the connections once a set total is reached. The sockets live in a thread with
 * its own event loop and are touched only there. The test's thread reads and sets atomics directly
 * and hands other work over through invokeMethod. Each client accepted before the cut gets its own
 * connection to the server.
 */
#include "tests/faults/LoopbackProxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <limits>
#include <stdexcept>

namespace faulttest {

// Lives in the proxy's thread; the counters are read from the test's.
class LoopbackProxy::Relay : public QObject {
public:
    explicit Relay(quint16 serverPort)
        : serverPort_(serverPort)
    {
    }

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, &Relay::accept);
        return server_->serverPort();
    }

    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    std::atomic<qint64> fromClients { 0 };
    std::atomic<qint64> limit { std::numeric_limits<qint64>::max() };
    std::atomic<bool> cut { false };

    // The server gets what was relayed and then the end of the stream; the
    // client's side goes at once.
    void cutNow()
    {
        // Set before the sockets are touched, because abort emits disconnected at once and bytes
        // may still be waiting in other pairs; relayUp and relayDown pass nothing on from here.
        cut = true;
        for (const Pair& pair : pairs_) {
            if (pair.server)
                pair.server->disconnectFromHost();
            if (pair.client)
                pair.client->abort();
        }
    }

private:

    void accept()
    {
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            auto* upstream = new QTcpSocket(this);
            client->setParent(this);
            const Pair pair { client, upstream };
            if (cut) {
                client->abort();
                continue;
            }
            // The client's bytes wait in its socket until the server's side
            // is up, so that each of them is counted where it is relayed.
            connect(upstream, &QTcpSocket::connected, this, [this, pair] {
                connect(pair.client, &QTcpSocket::readyRead, this, [this, pair] { relayUp(pair); });
                // Bytes that came before the connect above have already had their readyRead, so
                // they are fetched here; a client waiting for its first answer would otherwise
                // hang.
                relayUp(pair);
            });
            connect(upstream, &QTcpSocket::readyRead, this, [this, pair] { relayDown(pair); });
            connect(client, &QTcpSocket::disconnected, this, [pair] { closeBoth(pair); });
            connect(upstream, &QTcpSocket::disconnected, this, [pair] { closeBoth(pair); });
            connect(upstream, &QTcpSocket::errorOccurred, this, [pair] { closeBoth(pair); });
            upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
            pairs_.push_back(pair);
        }
    }

    void relayUp(const Pair& pair)
    {
        if (!pair.client || !pair.server || cut)
            return;
        QByteArray data = pair.client->readAll();
        // The count is a total over all pairs. With a limit of 1000 and 900 relayed, 100 are
        // allowed: of a chunk of 150, the first 100 go out, 50 are dropped and the cut follows. A
        // chunk of exactly 100 also cuts, since it reaches the limit.
        const qint64 allowed = limit - fromClients;
        if (data.size() < allowed) {
            fromClients += data.size();
            pair.server->write(data);
            return;
        }
        pair.server->write(data.left(allowed));
        fromClients += allowed;
        cutNow();
    }

    void relayDown(const Pair& pair)
    {
        if (!pair.client || !pair.server || cut)
            return;
        pair.client->write(pair.server->readAll());
    }

    static void closeBoth(const Pair& pair)
    {
        if (pair.client)
            pair.client->disconnectFromHost();
        if (pair.server)
            pair.server->disconnectFromHost();
    }

    quint16 serverPort_;
    QTcpServer* server_ = nullptr;
    std::vector<Pair> pairs_;
};

struct LoopbackProxy::Thread {
    QThread thread;
    Relay* relay = nullptr;
    quint16 port = 0;
};

LoopbackProxy::LoopbackProxy(quint16 serverPort)
    : thread_(std::make_unique<Thread>())
{
    thread_->relay = new Relay(serverPort);
    thread_->relay->moveToThread(&thread_->thread);
    QObject::connect(&thread_->thread, &QThread::finished, thread_->relay, &QObject::deleteLater);
    thread_->thread.start();
    // Blocks until listen has run in the relay's thread, so the port is known before the
    // constructor goes on. The thread has to be started first, or this would wait for ever.
    QMetaObject::invokeMethod(
        thread_->relay, [this] { thread_->port = thread_->relay->listen(); },
        Qt::BlockingQueuedConnection);
    if (thread_->port == 0)
        throw std::runtime_error("the loopback proxy cannot listen");
}

LoopbackProxy::~LoopbackProxy()
{
    thread_->thread.quit();
    thread_->thread.wait();
}

quint16 LoopbackProxy::port() const { return thread_->port; }

QString LoopbackProxy::connectionName(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port()).arg(path);
}

qint64 LoopbackProxy::bytesFromClients() const { return thread_->relay->fromClients; }

void LoopbackProxy::cutAt(qint64 totalBytesFromClients)
{
    // Counts from the proxy's start, not from this call: after 500 bytes, a limit of 800 leaves
    // 300. The check below is queued to the thread that owns the sockets, so hasCut may still be
    // false when this returns.
    thread_->relay->limit = totalBytesFromClients;
    // A limit already reached cuts now rather than at the client's next
    // bytes.
    QMetaObject::invokeMethod(thread_->relay, [relay = thread_->relay] {
        if (relay->fromClients >= relay->limit && !relay->cut)
            relay->cutNow();
    });
}

bool LoopbackProxy::hasCut() const { return thread_->relay->cut; }

} // namespace faulttest
