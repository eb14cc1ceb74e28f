#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

namespace faulttest {

// A TCP relay on 127.0.0.1 between a database client and the server, for
// cutting a connection at a chosen point of its traffic. It runs in a thread
// of its own, since every client call blocks the thread that makes it.
//
// It counts the bytes the clients send. Once armed with a limit, the server
// receives the clients' bytes up to the limit and not one more; then every
// relayed connection is closed on both sides, as a broken cable or a dead
// router would leave them.
//
// Given a delay, it holds every piece of traffic that long in each direction
// before passing it on, as a network between a workstation and the server
// would; a round trip then takes at least twice the delay.
class LoopbackProxy {
public:
    explicit LoopbackProxy(quint16 serverPort = 3050,
        std::chrono::microseconds delayEachWay = std::chrono::microseconds(0));
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    quint16 port() const;
    // The connection name of a server-side path reached through the relay.
    QString connectionName(const QString& path) const;

    // Bytes of the clients relayed to the server so far.
    qint64 bytesFromClients() const;
    // The times a client spoke after the server had answered it (or first,
    // on a new connection): the round trips its calls cost, in all
    // connections so far.
    qint64 roundTrips() const;
    // Cuts once the clients have sent this many bytes in all.
    void cutAt(qint64 totalBytesFromClients);
    bool hasCut() const;

private:
    class Relay;
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

} // namespace faulttest
