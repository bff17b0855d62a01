// The stock ledger of one product ("/productos/<id>/movimientos"): the shared
// ledger page with the product's code, current and total stock and number
// of movements in its header, each movement's origin and destination, and
// the product's adjustment dialog, offered to a user who may edit products.
#pragma once

#include "screens/common/stock_ledger_screen.h"

#include <memory>

class AuthService;
class ProductosService;

class MovimientosProductoScreen : public StockLedgerScreen {
    Q_OBJECT
public:
    MovimientosProductoScreen(std::shared_ptr<ProductosService> service, AuthService *session, qint64 id, Navigator nav,
        QWidget *parent = nullptr);
};
