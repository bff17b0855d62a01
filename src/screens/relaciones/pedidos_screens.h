// The orders ("pedidos"): the paged list searched on the server, the create
// and edit forms with the date, the state and the lines of quantity and
// price with their estimated total, and the read-only detail with its
// lines. The rows carry no actions: the detail and the edit form open at
// their own paths. An order's sale, customer, address and user are not
// written here, and a line's product only goes back as it was read.
#pragma once

#include "ui/frames/module_screens.h"

class PedidosService;
class QComboBox;

ModuleDescription pedidosModulo(std::shared_ptr<PedidosService> service);

namespace pedidos {
// The order a show reply carries ("pedido", else the reply itself). Its
// "detalles", when there, must be a list whose "cantidad" and "precio" are
// numbers (or missing); otherwise the read fails.
QCoro::Task<Json> leido(QCoro::Task<Json> reply);
// The saved body: "fecha" and "estado" trimmed, then "detalles" only when
// there is a line, each with "id" (a stored line's only), "producto_id",
// "cantidad" and "precio".
Json cuerpo(const ModuleValues &values);
// The lines of a stored order as the form holds them (its "detalles" value).
QString lineasDe(const Json &pedido);
} // namespace pedidos

class PedidosScreen : public ModuleList<PedidosService, pedidosModulo> {
public:
    PedidosScreen(std::shared_ptr<PedidosService> service, const AuthService *session, Navigator navigator,
        const QVariant &extra = {}, QWidget *parent = nullptr);
    QComboBox *sucursal() const { return m_sucursal; }

private:
    QComboBox *m_sucursal;
};
class CrearPedidosScreen : public ModuleCreate<PedidosService, pedidosModulo> {
    using ModuleCreate::ModuleCreate;
};
class EditarPedidosScreen : public ModuleEdit<PedidosService, pedidosModulo> {
    using ModuleEdit::ModuleEdit;
};
class VerPedidosScreen : public ModuleDetail<PedidosService, pedidosModulo> {
    using ModuleDetail::ModuleDetail;
};
