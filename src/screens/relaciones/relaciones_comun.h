// What the order, opportunity and activity modules share: the record a
// show reply carries, the texts of their cells and rows, and the branch
// control of their lists.
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <string>
#include <vector>

class ModuleListScreen;
class QComboBox;

namespace relaciones {

// The reply's `key` object when it has one, else the reply itself.
QCoro::Task<Json> registro(QCoro::Task<Json> reply, std::string key);
// The text of a nested value ("-" when missing).
std::function<QString(const Json &)> texto(std::vector<std::string> path);
// "L. " and the money format of the value (0 when missing or not a number).
QString lempiras(const Json &value);
// The "Sucursal" control of a list: "Todas" and the branches it is given
// (none: these lists have no source for them, and their requests carry no
// branch); choosing an entry loads page 1 again.
QComboBox *sucursalFilter(ModuleListScreen *screen, const Json &sucursales = Json::array());

} // namespace relaciones
