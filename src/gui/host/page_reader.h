#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <utility>

#include "core/stats/visit_ping.h"
#include "gui/host/worker_pool.h"

namespace lanyue {

// Where a page read meets the window that asked for it. The worker posts the answer to the
// ticket; the ticket dies with its window, so an answer that arrives after the window has
// gone is dropped, and the mutex keeps a post from racing with that death.
class ReadTicket : public QObject {
    Q_OBJECT
public:
    struct Shared;
    explicit ReadTicket(QObject* receiver);
    ~ReadTicket() override;

    [[nodiscard]] std::shared_ptr<Shared> Link() const { return shared_; }
    // From the worker: runs `deliver` on the receiver's thread unless the ticket is gone or
    // the workers have been drained.
    static void Post(const std::shared_ptr<Shared>& link, std::function<void()> deliver);

private:
    std::shared_ptr<Shared> shared_;
};

// Runs `read` on one of the program's workers (WorkerPool) and hands its result to `deliver`
// on `receiver`'s thread with a queued call, so that a server that stalls never freezes a
// window. Nothing is delivered once `receiver` has been destroyed or the workers have been
// drained. `read` must not touch the receiver or anything of the UI thread: give it copies.
void StartRead(QObject* receiver, std::function<void(std::shared_ptr<ReadTicket::Shared>)> work);

template <class T>
void ReadInBackground(QObject* receiver, std::function<T()> read, std::function<void(T)> deliver) {
    StartRead(receiver, [read = std::move(read), deliver = std::move(deliver)](auto link) {
        auto value = std::make_shared<T>(read());
        ReadTicket::Post(link, [deliver, value] { deliver(std::move(*value)); });
    });
}

// Sends the visit counter's ping of `kind` to the active endpoints from a worker; nothing waits
// for the counter's reply.
void SendVisitPing(VisitPingKind kind);

}  // namespace lanyue
