// "Agregar combo" at the point of sale: the screen's combo list, asked of the
// backend at the first press and kept while the screen lives, and the entry
// that opens the picker and puts the chosen combo's products into the cart.
//
// Wiring (both POS screens): make one CombosCache per screen, a child of
// the screen; connect loadingChanged to CatalogoPane::setCombosLoading
// (the button reads "Cargando combos..." and cannot be pressed meanwhile),
// and the pane's agregarComboRequested to
//     abrirSelectorCombos(screen, model, cache, loader->productos());
#pragma once

#include "data/json.h"
#include "models/producto.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CombosService;
class QWidget;
class SaleModel;

class CombosCache : public QObject {
    Q_OBJECT
public:
    explicit CombosCache(std::shared_ptr<CombosService> service, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    // The combo records (maps) of the last successful load; empty before.
    const Json &combos() const { return m_combos; }

    // Asks GET "/pos/combos" unless a load is on its way (then nothing
    // happens and `done` is never called). `done` gets none on success, or
    // the message "Error al cargar combos: " and the failure's text; it runs
    // only while the cache exists. An empty answer leaves the cache empty,
    // so the next press asks again.
    QCoro::Task<void> load(std::function<void(std::optional<QString> error)> done);

signals:
    void loadingChanged(bool loading);

private:
    void setLoading(bool loading);

    std::shared_ptr<CombosService> m_service;
    bool m_loading = false;
    Json m_combos = Json::array();
};

// The "Agregar combo" press: does nothing while the combos load; loads them
// when the cache is empty (a failure is told and no dialog opens); opens
// "Seleccionar combo" over `owner`; the chosen combo's items go into
// `model`'s cart in one step, each under the stock rule of `catalogo` (the
// screen's whole catalogue), new lines at the customer's base price; then
// the combo check runs and the outcome is told as a toast on `owner`.
// Nothing happens once `owner`, `model` or `cache` is gone. Awaiting the
// task is optional (tests).
QCoro::Task<void> abrirSelectorCombos(QWidget *owner, SaleModel *model, CombosCache *cache, QList<Producto> catalogo);
