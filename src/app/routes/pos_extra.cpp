/*
 * Reads the point of sale's starting values from a navigation's extra map: a "cliente_id" of
 * integer 7 is kept, while the text "7" or a missing key leaves it empty.
 */
#include "app/routes/pos_extra.h"

PosExtra PosExtra::fromState(const RouteState &state)
{
    PosExtra out;
    const QVariantMap map = state.extraMap();
    const QVariant cliente = map.value(QStringLiteral("cliente_id"));
    switch (cliente.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        out.clienteId = cliente.toLongLong();
        break;
    default:
        break;
    }
    const QVariant items = map.value(QStringLiteral("items"));
    if (items.typeId() == QMetaType::QVariantList)
        out.items = items.toList();
    return out;
}
