// The quick sale ("/ventas/rapida"): the sale editor for a new sale with its
// quick-sale flag on. It behaves as a new sale in every way (no lock until
// the sale is stored, stored as a sale, not a layaway); only its title,
// "Venta rápida", tells it apart.
#pragma once

#include "screens/ventas/poseditar_screen.h"

class VentaRapidaScreen : public PosEditarScreen {
    Q_OBJECT
public:
    explicit VentaRapidaScreen(PosScreenDeps deps, QWidget *parent = nullptr);
};
