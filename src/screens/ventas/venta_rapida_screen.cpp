/*
 * Runs the shared sale editor on record 0 with just the quick-sale flag set.
 */
#include "screens/ventas/venta_rapida_screen.h"

VentaRapidaScreen::VentaRapidaScreen(PosScreenDeps deps, QWidget *parent)
    : PosEditarScreen(std::move(deps), 0, Flags { /*esVentaRapida=*/true, /*esApartado=*/false }, parent)
{
    setObjectName(QStringLiteral("ventaRapida"));
}
