#include "gui/update/update_poll.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/debug_log.h"
#include "app/version.h"
#include "update/pending_update_check.h"

namespace elvarin {

namespace {
std::atomic<int> g_started{0};
}

int update_checks_started() { return g_started.load(); }

void run_update_check(std::function<void(const UpdateResult&)> on_result, QObject* context) {
    if (!context) context = QCoreApplication::instance();
    if (!context) return;
    auto pending = std::make_shared<PendingUpdateCheck>();
    pending->start(APP_VERSION);
    ++g_started;

    // The timer is a child of the context, so it dies with it and the poll
    // stops without a word; the worker's slot outlives it on its own.
    auto* poll = new QTimer(context);
    poll->setInterval(UPDATE_POLL_MS);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pending, on_result = std::move(on_result)] {
        std::optional<UpdateResult> result = pending->take();
        if (!result) return;
        poll->stop();
        poll->deleteLater();
        try {
            if (on_result) on_result(*result);
        } catch (const std::exception& e) {
            dbg(std::string("Vérification de mise à jour : ") + e.what(), "ERR");
        } catch (...) {
        }
    });
    poll->start();
}

}  // namespace elvarin
