// The activity screens (calls, meetings, e-mails, tasks): the paged list
// searched on the server, the create and edit forms, and the read-only
// detail. The rows carry no actions: the detail and the edit form open at
// their own paths.
#pragma once

#include "ui/frames/module_screens.h"

class ActividadesService;
class QComboBox;

ModuleDescription actividadesModulo(std::shared_ptr<ActividadesService> service);

namespace actividades {
// The saved body: "tipo" (null when none is chosen), "descripcion",
// "fecha_programada" and "estado", trimmed and sent as typed.
Json cuerpo(const ModuleValues &values);
} // namespace actividades

class ActividadesScreen : public ModuleList<ActividadesService, actividadesModulo> {
public:
    ActividadesScreen(std::shared_ptr<ActividadesService> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
    QComboBox *sucursal() const { return m_sucursal; }

private:
    QComboBox *m_sucursal;
};
class CrearActividadesScreen : public ModuleCreate<ActividadesService, actividadesModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarActividadesScreen : public ModuleEdit<ActividadesService, actividadesModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerActividadesScreen : public ModuleDetail<ActividadesService, actividadesModulo> {
    using ModuleDetail::ModuleDetail;
};
