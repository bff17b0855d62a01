/*
 * Runs the loads and state changes of the board over one CocinaState and emits changed() after
 * altering it. start() makes a visible load and then starts the timer, whose ticks load silently.
 * The loader hands a reply to the handler in load(), which updates the state before announcing new
 * orders. advance() marks an order as changing before it sends and unmarks it when the answer
 * comes.
 */
#include "screens/cocina/cocina_feed.h"

#include "data/write_outcome.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"

#include <QApplication>

void SystemAlertSound::play()
{
    QApplication::beep();
}

CocinaFeed::CocinaFeed(FetchOrders fetch, SendEstado send, std::unique_ptr<PollTimer> timer,
    std::shared_ptr<AlertSound> sound, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_send(std::move(send))
    , m_timer(std::move(timer))
    , m_sound(std::move(sound))
    , m_loader(new LatestLoader(this))
{
}

CocinaFeed::~CocinaFeed()
{
    // The timer's callback holds this, so it must not fire once destruction has begun.
    m_timer->stop();
}

void CocinaFeed::start()
{
    load(false);
    m_timer->start(period, [this] { tick(); });
}

bool CocinaFeed::isLoadRunning() const
{
    return m_loader->isBusy();
}

void CocinaFeed::tick()
{
    if (!isLoadRunning())
        load(true);
}

QCoro::Task<void> CocinaFeed::load(bool silent)
{
    // A silent load leaves the current board in view; a visible one during another emits no second
    // changed().
    if (!silent && !m_state.isLoading()) {
        m_state.setLoading(true);
        emit changed();
    }
    return m_loader->run(m_fetch(), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            m_state.applyFailure();
            emit changed();
            emit message(failure_report::prefixed(QStringLiteral("Error al cargar cocina: "), outcome.error()),
                ToastKind::Error);
            return;
        }
        const QList<qint64> nuevas = m_state.applyLoad(outcome.get());
        // Listeners redraw first, so the new orders are on the board when the sound and the
        // message come.
        emit changed();
        if (nuevas.isEmpty())
            return;
        m_sound->play();
        emit announced(nuevas);
        emit message(cocina::anuncio(int(nuevas.size())), ToastKind::Success);
    });
}

namespace {

const write_outcome::Words advanceWords { QStringLiteral("la orden pudo haber cambiado de estado"),
    QStringLiteral("la orden en el tablero") };

// advance() is not a coroutine itself, so its early exit needs a task that ends at once.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

} // namespace

QCoro::Task<void> CocinaFeed::advance(const Json &order)
{
    const std::optional<CocinaState::Advance> step = m_state.beginAdvance(order);
    if (!step)
        return nothingToDo();
    // Lets the board show the order as changing before the reply arrives.
    emit changed();
    // The reply handler keeps the id alone, as the order reference may be gone by then.
    const qint64 id = step->id;
    return launchGuarded(this, m_send(id, step->estado), [this, id](Outcome<Json> outcome) {
        if (outcome.ok()) {
            // The new state is applied before the mark is lifted, and one changed() covers both,
            // so no redraw falls between them.
            const QString text = m_state.applyAdvance(id, outcome.get());
            m_state.endAdvance(id);
            emit changed();
            emit message(text, ToastKind::Success);
            return;
        }
        m_state.endAdvance(id);
        emit changed();
        const write_outcome::Told told = write_outcome::tell(outcome.error(), advanceWords,
            QStringLiteral("Error al actualizar cocina: "), QStringLiteral("no se pudo cambiar el estado."));
        if (told.kind == write_outcome::Kind::Unknown) {
            emit message(told.text, ToastKind::Plain);
            if (!isLoadRunning())
                load(true);
            return;
        }
        emit message(told.text, ToastKind::Error);
    });
}

void CocinaFeed::setFilter(const QString &filter)
{
    m_state.setFilter(filter);
    emit changed();
}
