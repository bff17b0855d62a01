// The fiscal invoice authorisations (CAI) of the branches: the unpaged list
// "CAI" searched on Enter or "Actualizar" (a table from 800 px, cards below),
// the detail "Detalle CAI" and the forms "Crear CAI" and "Editar CAI" with
// their range checks. Nothing is computed from the range or the limit date.
// An authorisation is never deleted. Every move replaces the location.
#pragma once

#include "ui/frames/module_screens.h"

#include <memory>

class ApiClient;
class CaiService;
class HttpError;
class SucursalesService;

struct CaiServicios {
    explicit CaiServicios(std::shared_ptr<ApiClient> client);
    std::shared_ptr<CaiService> cai;
    std::shared_ptr<SucursalesService> sucursales;
};

ModuleDescription caiModulo(std::shared_ptr<CaiServicios> services);

namespace cai {
// A limit date as the list and the detail show it: an ISO date or date-time
// as dd/MM/yyyy (one with a zone taken to UTC first), any other text as it is.
QString fechaTexto(const QString &stored);
// The range checks of the two numbers; `inicial` is what the first number
// holds when the last one is checked. Empty when the value passes.
QString inicialError(const QString &typed);
QString finalError(const QString &typed, const QString &inicial);
// The words of a refused save: of a 422 with a body, the first usable entry
// of "errors" as "<field label>: <message>" (a list's first message as the
// backend wrote it, a plain text trimmed), else its "message" trimmed; a
// fixed sentence for a 401 or a 403; none otherwise (the usual words).
std::optional<QString> textoRechazo(const HttpError &error);
} // namespace cai

class CaiScreen : public ModuleList<CaiServicios, caiModulo> {
    using ModuleList::ModuleList;
};
// The two forms keep the room of each field's message line while it is
// empty, so that "Guardar" and "Volver" stay where they are as messages come
// and go.
class CrearCaiScreen : public ModuleCreate<CaiServicios, caiModulo> {
public:
    CrearCaiScreen(std::shared_ptr<CaiServicios> services, Navigator navigator, QWidget *parent = nullptr);
};
class EditarCaiScreen : public ModuleEdit<CaiServicios, caiModulo> {
public:
    EditarCaiScreen(std::shared_ptr<CaiServicios> services, qint64 id, Navigator navigator, QWidget *parent = nullptr);
};
class VerCaiScreen : public ModuleDetail<CaiServicios, caiModulo> {
    using ModuleDetail::ModuleDetail;
};
