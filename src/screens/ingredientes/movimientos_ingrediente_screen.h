// The stock ledger of one ingredient ("/ingredientes/<id>/movimientos"): the
// shared ledger page with the ingredient's type, unit, total stock and
// number of movements in its header, and the ingredient's adjustment dialog.
#pragma once

#include "screens/common/stock_ledger_screen.h"

#include <memory>

class IngredientesService;

class MovimientosIngredienteScreen : public StockLedgerScreen {
    Q_OBJECT
public:
    MovimientosIngredienteScreen(
        std::shared_ptr<IngredientesService> service, qint64 id, Navigator nav, QWidget *parent = nullptr);
};
