#include "gui/host/page_reader.h"

#include <mutex>

#include "core/config/endpoints.h"
#include "core/net/read_url.h"
#include "gui/host/worker_pool.h"

namespace lanyue {

struct ReadTicket::Shared {
    std::mutex mutex;
    ReadTicket* ticket = nullptr;  // guarded by mutex; null once the ticket is gone
};

ReadTicket::ReadTicket(QObject* receiver) : QObject(receiver), shared_(std::make_shared<Shared>()) {
    shared_->ticket = this;
}

ReadTicket::~ReadTicket() {
    std::lock_guard lock(shared_->mutex);
    shared_->ticket = nullptr;
}

void ReadTicket::Post(const std::shared_ptr<Shared>& link, std::function<void()> deliver) {
    // Nothing is handed over once the program has drained its workers.
    WorkerPool::HandOver([&] {
        std::lock_guard lock(link->mutex);
        ReadTicket* ticket = link->ticket;
        if (ticket == nullptr) return;
        // A queued call to a ticket destroyed before it runs is dropped by Qt.
        QMetaObject::invokeMethod(
            ticket,
            [ticket, deliver = std::move(deliver)] {
                // Free of its window first: `deliver` may close and delete the window.
                ticket->setParent(nullptr);
                ticket->deleteLater();
                deliver();
            },
            Qt::QueuedConnection);
    });
}

void StartRead(QObject* receiver, std::function<void(std::shared_ptr<ReadTicket::Shared>)> work) {
    auto* ticket = new ReadTicket(receiver);
    RunInBackground([work = std::move(work), link = ticket->Link()] { work(link); });
}

void SendVisitPing(VisitPingKind kind) {
    RunInBackground([address = VisitPingAddress(kind, ActiveEndpoints())] { (void)ReadUrl(address); });
}

}  // namespace lanyue
