// What keeps the kitchen board current, without a widget: the first load,
// the silent reload on every tick of the 20-second timer, the loads the
// "Actualizar" button asks for, the announcement of the orders that were not
// on the board (the alert sound, then the message), and the state advance of
// one order. A tick while a load is still under way is skipped, so a slow
// backend never piles up requests; only the latest load is applied, so an
// older list can never replace a newer one and bring its orders back as new.
#pragma once

#include "screens/cocina/cocina_state.h"
#include "screens/cocina/kitchen_platform.h"
#include "ui/toast_service.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class LatestLoader;

class CocinaFeed : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds period { 20 };

    // Each must hold what it needs by value: the feed may be gone before it ends.
    using FetchOrders = std::function<QCoro::Task<Json>()>;
    using SendEstado = std::function<QCoro::Task<Json>(qint64 id, QString estado)>;

    CocinaFeed(FetchOrders fetch, SendEstado send, std::unique_ptr<PollTimer> timer, std::shared_ptr<AlertSound> sound,
        QObject *parent = nullptr);
    ~CocinaFeed() override;

    // The first load (with the progress indicator), then the timer.
    void start();
    // One load; a silent one leaves the loading flag as it is. The returned
    // task ends once the reply was applied or dropped.
    QCoro::Task<void> load(bool silent);
    // A tick of the timer: a silent load unless one is under way.
    void tick();
    bool isLoadRunning() const;

    // Moves the order to its next kitchen state; nothing without a readable
    // id or a next state, or while that order's change is under way. A change
    // whose outcome is unknown is told as such and the board reloaded, so it
    // shows the state the backend holds.
    QCoro::Task<void> advance(const Json &order);

    const CocinaState &state() const { return m_state; }
    void setFilter(const QString &filter);

signals:
    void changed();
    void message(const QString &text, ToastKind kind);
    // The ids that were announced, once the sound has played.
    void announced(const QList<qint64> &ids);

private:
    CocinaState m_state;
    FetchOrders m_fetch;
    SendEstado m_send;
    std::unique_ptr<PollTimer> m_timer;
    std::shared_ptr<AlertSound> m_sound;
    LatestLoader *m_loader;
};
