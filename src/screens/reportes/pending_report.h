// The report request a screen has pending: started once by a refresh and
// awaited by every document build (the preview, printing, saving) until the
// next refresh replaces it, so that those never ask the backend again. Its
// reply, or its failure, is kept for every later build.
#pragma once

#include "data/json.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class PendingReport : public QObject {
    Q_OBJECT
public:
    // Starts `request`, which must hold what it needs (its service) itself.
    static std::shared_ptr<PendingReport> start(QCoro::Task<Json> request);

    bool isDone() const { return m_done; }
    bool hasFailed() const { return m_done && m_error != nullptr; }

    // The reply once it has come; rethrows the request's failure. The
    // pending request is held while it is awaited.
    static QCoro::Task<Json> reply(std::shared_ptr<PendingReport> pending);

signals:
    void finished();

private:
    PendingReport() = default;
    static QCoro::Task<void> run(std::shared_ptr<PendingReport> self, QCoro::Task<Json> request);

    bool m_done = false;
    std::optional<Json> m_reply;
    std::exception_ptr m_error;
};
