/*
 * Turns a sale or a session into labels, routes and yes-or-no answers, keeping no state. The
 * results are snapshots: a caller has to ask again after the model or the session changes.
 */
#include "screens/ventas/pos_screen_state.h"

#include "core/auth_service.h"
#include "documents/pos_money.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos_screen_deps.h"

namespace pos_screen {

QString cartButtonText(const SaleModel &model)
{
    return QStringLiteral("Carrito (%1)").arg(model.items().size());
}

// A cart with one line of 3 units and another of 2 gives "Artículos: 5" here but "Carrito (2)" on
// the button.
QString summaryUnitsText(const SaleModel &model)
{
    return QStringLiteral("Artículos: %1").arg(model.itemsCount());
}

QString summaryTotalText(const SaleModel &model)
{
    // With a tip of zero the card shows totalCents().
    const qint64 cents = model.propina() > 0 ? model.totalCobroCents() : model.totalCents();
    return QStringLiteral("Total a cobrar: ") + pos_money::moneyCents(cents);
}

// Does not check the id; the editor tests offersQuotation before calling it.
QString quotationRoute(qint64 ventaId)
{
    return QStringLiteral("/ventas/cotizacion/pdf/%1").arg(ventaId);
}

QVariant quotationExtra()
{
    return QVariantMap { { quotationWithoutCurrencyKey, true } };
}

} // namespace pos_screen

namespace pos_screen {

std::optional<qint64> userIdOf(const AuthService *session)
{
    // A session can exist with no user, so both are tested before the id is read.
    if (!session || !session->user())
        return std::nullopt;
    return session->user()->id;
}

bool puedeDarDescuento(const AuthService *session)
{
    // The role alone is enough; the permission is looked up only for other users. Without a
    // session the answer is no.
    return session
        && (session->hasRole(QStringLiteral("Admin")) || session->hasPermission(QStringLiteral("descuentos.aplicar")));
}

bool esAdmin(const AuthService *session)
{
    return session && session->hasRole(QStringLiteral("Admin"));
}

bool puedeCrearClientes(const AuthService *session)
{
    return session
        && (session->hasRole(QStringLiteral("Admin")) || session->hasPermission(QStringLiteral("clientes.crear")));
}

} // namespace pos_screen
