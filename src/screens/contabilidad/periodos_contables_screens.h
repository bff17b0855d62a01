// The accounting periods: the paged list "Períodos Contables", the forms
// "Nuevo Período Contable" (proposing the whole current year) and "Editar
// Período Contable", and the detail "Ver Período Contable". Nothing is
// checked between the two dates: that is the backend's. Every move replaces
// the location.
#pragma once

#include "ui/frames/module_screens.h"

#include <QDate>

#include <memory>
#include <utility>

class PeriodosContablesService;

ModuleDescription periodosContablesModulo(std::shared_ptr<PeriodosContablesService> service);

namespace periodos_contables {
// 1 January and 31 December of the year of `today`, as "YYYY-MM-DD".
std::pair<QString, QString> anioDe(const QDate &today);
// The saved body: "fecha_inicio" and "fecha_fin" trimmed, "estado".
Json cuerpo(const ModuleValues &values);
} // namespace periodos_contables

class PeriodosContablesScreen : public ModuleList<PeriodosContablesService, periodosContablesModulo> {
    using ModuleList::ModuleList;
};
class CrearPeriodoContableScreen : public ModuleCreate<PeriodosContablesService, periodosContablesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarPeriodoContableScreen : public ModuleEdit<PeriodosContablesService, periodosContablesModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerPeriodoContableScreen : public ModuleDetail<PeriodosContablesService, periodosContablesModulo> {
    using ModuleDetail::ModuleDetail;
};
