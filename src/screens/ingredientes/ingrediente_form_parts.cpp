#include "screens/ingredientes/ingrediente_form_parts.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"

namespace ingrediente_form {

QCoro::Task<Json> cargarUnidades(std::shared_ptr<IngredientesService> service)
{
    co_return co_await service->obtenerUnidades();
}

QCoro::Task<Json> cargarSucursales(std::shared_ptr<ProductosService> service)
{
    const Json reply = co_await service->obtenerTablasForaneas();
    const Json &list = valueAt(reply, "sucursales");
    if (list.is_null())
        co_return Json::array();
    if (!list.is_array())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    co_return list;
}

QCoro::Task<Json> cargarSimples(std::shared_ptr<IngredientesService> service, QString branch)
{
    const Json reply = co_await service->obtenerIngredientes(1, branch, QStringLiteral("Simple"), QString(), 500);
    co_return ingredientes::opcionesSimples(reply, branch);
}

} // namespace ingrediente_form
