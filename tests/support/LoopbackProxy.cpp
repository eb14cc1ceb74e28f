/*
 * Relays TCP traffic between clients and a server port on the loopback address, in a thread with
 * its own event loop. For each client accepted before a cut, the relay opens a second socket to
 * the server; relayUp counts and passes the client's bytes, relayDown passes the answers, and a
 * DelayLine can hold pieces back on the way. Reaching the byte limit sets one flag that stops
 * relaying for all pairs. Sockets are read, written and closed in the relay's thread, so outside
 * calls read atomics or are queued to it.
 */
#include "tests/support/LoopbackProxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace faulttest {

namespace {

// Holds each piece of traffic for the delay, then has the relay's thread
// write it; pieces leave in the order they came. A thread of its own sleeps
// to the microsecond, which the relay's timers cannot.
class DelayLine {
public:
    explicit DelayLine(std::chrono::microseconds delay)
        : delay_(delay)
        , thread_([this] { run(); })
    {
    }
    // Pieces still queued are dropped. If the thread is sleeping on a piece, join() waits until
    // that one is due and posted, which can take up to one delay.
    ~DelayLine()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // The due time is fixed on arrival, so waits do not add up: with a delay of 500 microseconds,
    // pieces arriving at 0 and 100 are due at 500 and 600.
    void pass(QObject* relay, QPointer<QTcpSocket> to, QByteArray data)
    {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(
                Piece { Clock::now() + delay_, relay, std::move(to), std::move(data) });
        }
        wake_.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Piece {
        Clock::time_point due;
        QObject* relay;
        QPointer<QTcpSocket> to;
        QByteArray data;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            Piece piece = std::move(queue_.front());
            queue_.pop_front();
            // Unlocked while sleeping, so that pass() does not block the relay's thread meanwhile.
            lock.unlock();
            std::this_thread::sleep_until(piece.due);
            // Called from this thread, the lambda is queued to the relay's thread, where the
            // socket lives; the pointer is tested there, since the socket may be gone by then.
            QMetaObject::invokeMethod(piece.relay, [to = piece.to, data = piece.data] {
                if (to)
                    to->write(data);
            });
            lock.lock();
        }
    }

    std::chrono::microseconds delay_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Piece> queue_;
    bool stopping_ = false;
    // Declared last: the thread starts in the initializer list and uses the members above at once.
    std::thread thread_;
};

} // namespace

// Lives in the proxy's thread; the counters are read from the test's.
class LoopbackProxy::Relay : public QObject {
public:
    Relay(quint16 serverPort, std::chrono::microseconds delay)
        : serverPort_(serverPort)
    {
        if (delay.count() > 0)
            delayLine_ = std::make_unique<DelayLine>(delay);
    }

    // Runs in the relay's thread, so that the server object belongs to it. Port 0 lets the system
    // choose; returning 0 means failure.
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
        std::shared_ptr<bool> answered; // the server spoke last
    };

    std::atomic<qint64> fromClients { 0 };
    std::atomic<qint64> roundTrips { 0 };
    std::atomic<qint64> limit { std::numeric_limits<qint64>::max() };
    std::atomic<bool> cut { false };

    // The server gets what was relayed and then the end of the stream; the
    // client's side goes at once.
    void cutNow()
    {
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
            // The flag starts true so that a new client's first bytes count as a round trip; it is
            // shared because the lambdas and pairs_ hold copies of the pair.
            const Pair pair { client, upstream, std::make_shared<bool>(true) };
            // Each piece goes on as it comes, as the server's own sockets
            // send it, not held back for the acknowledgement of the last.
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            if (cut) {
                client->abort();
                continue;
            }
            // The client's bytes wait in its socket until the server's side
            // is up, so that each of them is counted where it is relayed.
            connect(upstream, &QTcpSocket::connected, this, [this, pair] {
                connect(pair.client, &QTcpSocket::readyRead, this, [this, pair] { relayUp(pair); });
                // Bytes that came before the handler was connected have already raised readyRead,
                // so they are fetched here.
                relayUp(pair);
            });
            connect(upstream, &QTcpSocket::readyRead, this, [this, pair] { relayDown(pair); });
            connect(client, &QTcpSocket::disconnected, this, [pair] { closeBoth(pair); });
            connect(upstream, &QTcpSocket::disconnected, this, [pair] { closeBoth(pair); });
            connect(upstream, &QTcpSocket::errorOccurred, this, [pair] { closeBoth(pair); });
            upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
            upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            pairs_.push_back(pair);
        }
    }

    void relayUp(const Pair& pair)
    {
        if (!pair.client || !pair.server || cut)
            return;
        QByteArray data = pair.client->readAll();
        if (data.isEmpty())
            return;
        // Only the first piece after an answer counts: request, request, answer, request makes two
        // round trips.
        if (*pair.answered)
            ++roundTrips;
        *pair.answered = false;
        // With a limit of 100 and 90 bytes relayed, 10 are allowed: a piece of 9 goes on whole,
        // while one of 10 or 15 has its first 10 written and the cut follows.
        const qint64 allowed = limit - fromClients;
        if (data.size() < allowed) {
            fromClients += data.size();
            send(pair.server, std::move(data));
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
        QByteArray data = pair.server->readAll();
        if (data.isEmpty())
            return;
        *pair.answered = true;
        send(pair.client, std::move(data));
    }

    void send(const QPointer<QTcpSocket>& to, QByteArray data)
    {
        if (delayLine_)
            delayLine_->pass(this, to, std::move(data));
        else
            to->write(data);
    }

    // disconnectFromHost() first sends what is waiting to be written. It also runs on an upstream
    // error, so a refused connection closes the client too.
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
    std::unique_ptr<DelayLine> delayLine_; // goes before the sockets it writes to
};

struct LoopbackProxy::Thread {
    QThread thread;
    Relay* relay = nullptr;
    quint16 port = 0;
};

LoopbackProxy::LoopbackProxy(quint16 serverPort, std::chrono::microseconds delayEachWay)
    : thread_(std::make_unique<Thread>())
{
    thread_->relay = new Relay(serverPort, delayEachWay);
    thread_->relay->moveToThread(&thread_->thread);
    QObject::connect(&thread_->thread, &QThread::finished, thread_->relay, &QObject::deleteLater);
    thread_->thread.start();
    // Blocks until listen() has run in the relay's thread, so the port is set before it is tested
    // below.
    QMetaObject::invokeMethod(
        thread_->relay, [this] { thread_->port = thread_->relay->listen(); },
        Qt::BlockingQueuedConnection);
    if (thread_->port == 0)
        throw std::runtime_error("the loopback proxy cannot listen");
}

LoopbackProxy::~LoopbackProxy()
{
    // The relay is deleted as its thread finishes, so wait() also covers closing the sockets and
    // joining the delay line.
    thread_->thread.quit();
    thread_->thread.wait();
}

quint16 LoopbackProxy::port() const
{
    return thread_->port;
}

QString LoopbackProxy::connectionName(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port()).arg(path);
}

qint64 LoopbackProxy::bytesFromClients() const
{
    return thread_->relay->fromClients;
}

qint64 LoopbackProxy::roundTrips() const
{
    return thread_->relay->roundTrips;
}

// The limit is stored at once, but the check is queued to the thread that owns the sockets, so
// hasCut() may still be false on return. With 500 bytes relayed, cutAt(300) cuts without waiting
// for more.
void LoopbackProxy::cutAt(qint64 totalBytesFromClients)
{
    thread_->relay->limit = totalBytesFromClients;
    // A limit already reached cuts now rather than at the client's next
    // bytes.
    QMetaObject::invokeMethod(thread_->relay, [relay = thread_->relay] {
        if (relay->fromClients >= relay->limit && !relay->cut)
            relay->cutNow();
    });
}

bool LoopbackProxy::hasCut() const
{
    return thread_->relay->cut;
}

} // namespace faulttest
