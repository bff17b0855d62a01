/*
 * Helpers shared by several modules: registro unwraps a reply, texto and lempiras make cell texts,
 * and sucursalFilter adds a branch control to a list's filters panel.
 */
#include "screens/relaciones/relaciones_comun.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/module_screens.h"

#include <QComboBox>

namespace relaciones {

QCoro::Task<Json> registro(QCoro::Task<Json> reply, std::string key)
{
    Json body = co_await std::move(reply);
    const Json &inner = valueAt(body, key);
    // With the key "pedido", {"pedido": {"id": 7}} gives {"id": 7}, while a bare {"id": 7} comes
    // back unchanged.
    if (inner.is_object())
        co_return inner;
    co_return body;
}

std::function<QString(const Json &)> texto(std::vector<std::string> path)
{
    return json_columns::nested(std::move(path));
}

QString lempiras(const Json &value)
{
    return QStringLiteral("L. ") + Formatters::formatMoney(readDouble(value).value_or(0.0));
}

QComboBox *sucursalFilter(ModuleListScreen *screen, const Json &sucursales)
{
    auto *combo = new QComboBox(screen);
    combo->setObjectName(QStringLiteral("sucursalFilter"));
    combo->setAccessibleName(QStringLiteral("Sucursal"));
    combo->setToolTip(QStringLiteral("Sucursal"));
    combo->addItem(QStringLiteral("Todas"), 0);
    for (const Json &sucursal : sucursales) {
        const qint64 id = readInt(valueAt(sucursal, "id")).value_or(0);
        combo->addItem(readString(valueAt(sucursal, "nombre")), id);
    }
    screen->list()->filtersPanel()->addFilter(combo, 220);
    // activated fires only when the user picks an entry, so filling the control does not load the
    // list. Picking the current entry again does load it.
    QObject::connect(combo, &QComboBox::activated, screen, [screen] { screen->list()->load(1); });
    return combo;
}

} // namespace relaciones
