/*
 * Fetches the combo list once for a screen and runs the path from the button press to the cart.
 * abrirSelectorCombos opens the dialog straight from a filled CombosCache, or loads the cache
 * first and opens it from the load's callback. The chosen combo then goes through agregar, which
 * updates the model and shows the outcome. Because the waits leave time for the screen to close,
 * the model, and after a load also the owner and cache, are held by QPointer and checked again.
 */
#include "screens/ventas/pos/combos_picker.h"

#include "core/guarded_launch.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/combos_dialog.h"
#include "screens/ventas/pos/combos_state.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/combos_service.h"
#include "ui/frames/failure_report.h"
#include "ui/toast_service.h"

#include <QPointer>
#include <QWidget>

namespace {

// The service is taken by value, so the coroutine shares its ownership until the reply has come.
QCoro::Task<Json> listarCombos(std::shared_ptr<CombosService> service)
{
    co_return co_await service->listarCombosPos();
}

// A finished task for load to return when it starts no request, so callers can await it
// regardless.
QCoro::Task<void> nothing()
{
    co_return;
}

// The combo chosen in the dialog goes into the cart.
void agregar(QWidget *owner, SaleModel *model, const Json &combo, const QList<Producto> &catalogo)
{
    // New lines get the base price rounded through round2, the same as a tap on a product card.
    const pos_combos::AddResult result = pos_combos::agregarCombo(model->items(), combo, catalogo,
        [model](const Producto &p) { return pos_money::round2(model->precioBaseProducto(p)); });
    // Without items the cart stays as it was, but the message is still shown.
    if (result.items)
        model->setItems(*result.items); // runs the combo check; a later change drops its reply
    ToastService::show(owner, result.message, result.kind);
}

QCoro::Task<void> abrirDialogo(QWidget *owner, SaleModel *model, Json combos, QList<Producto> catalogo)
{
    QPointer<SaleModel> guardedModel(model);
    QCoro::Task<void> step = launchGuarded(owner, CombosDialog::choose(owner, std::move(combos)),
        [owner, guardedModel, catalogo](Outcome<std::optional<Json>> outcome) {
            // Closing the dialog without a choice is a good outcome holding no combo, so both
            // levels are tested.
            if (!guardedModel || !outcome.ok() || !outcome.get())
                return;
            agregar(owner, guardedModel, *outcome.get(), catalogo);
        });
    co_await std::move(step);
}

} // namespace

CombosCache::CombosCache(std::shared_ptr<CombosService> service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

void CombosCache::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

QCoro::Task<void> CombosCache::load(std::function<void(std::optional<QString>)> done)
{
    if (m_loading)
        return nothing();
    setLoading(true);
    return launchGuarded(this, listarCombos(m_service), [this, done = std::move(done)](Outcome<Json> outcome) {
        // Cleared on success and failure alike, and before done runs, so the callback already sees
        // the cache as idle. A failure leaves the earlier combos in place.
        setLoading(false);
        if (!outcome.ok()) {
            done(failure_report::prefixed(pos_combos::loadErrorPrefix, outcome.error()));
            return;
        }
        // Stored before done is called, because the picker's callback reads the list from the
        // cache.
        m_combos = pos_combos::readCombos(outcome.get());
        done(std::nullopt);
    });
}

QCoro::Task<void> abrirSelectorCombos(QWidget *owner, SaleModel *model, CombosCache *cache, QList<Producto> catalogo)
{
    if (!owner || !model || !cache || cache->loading())
        co_return;
    if (!cache->combos().empty()) {
        QCoro::Task<void> opened = abrirDialogo(owner, model, cache->combos(), std::move(catalogo));
        co_await std::move(opened);
        co_return;
    }
    QPointer<QWidget> guardedOwner(owner);
    QPointer<SaleModel> guardedModel(model);
    QPointer<CombosCache> guardedCache(cache);
    // The dialog opens from the load's callback; its task is kept here so
    // that awaiting this one also waits for the dialog.
    auto opened = std::make_shared<std::optional<QCoro::Task<void>>>();
    QCoro::Task<void> loaded
        = cache->load([guardedOwner, guardedModel, guardedCache, catalogo, opened](std::optional<QString> error) {
              if (!guardedOwner || !guardedModel || !guardedCache)
                  return;
              if (error) {
                  ToastService::show(guardedOwner, *error, ToastKind::Error);
                  return;
              }
              // An empty list opens the dialog too, which then shows its empty text.
              opened->emplace(abrirDialogo(guardedOwner, guardedModel, guardedCache->combos(), catalogo));
          });
    co_await std::move(loaded);
    // Still empty when the load failed or one of the guarded objects had gone, so there is no
    // dialog to wait for.
    if (*opened)
        co_await std::move(**opened);
}
