// The sales that hold one product ("/productos/<id>/ventas"), page by page as
// the backend selects them: each sale's customer, document, state, payment
// condition, collection, total, balance and date, its invoice, and
// collecting an invoiced credit sale's balance through the partial-payment
// dialog (after a recorded payment the product and page 1 are read again).
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"
#include "ui/frames/row_actions.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AuthService;
class FilePicker;
class LoadStateStack;
class PagedListView;
class ProductosService;
class QBoxLayout;
class QLabel;
class QPushButton;
class VentasService;
class WidthSwitch;

class VentasProductoScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<VentasService> ventas;
        std::shared_ptr<ProductosService> productos; // on the same client
        AuthService *session = nullptr;
        Navigator nav;
        std::shared_ptr<FilePicker> picker; // the payment proofs of a collection
    };

    VentasProductoScreen(Deps deps, qint64 productoId, QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    PagedListView *list() const { return m_list; }
    QLabel *nombreLabel() const { return m_nombre; }
    QLabel *factsLabel() const { return m_facts; }
    QPushButton *refrescarButton() const { return m_refrescar; }
    QPushButton *volverButton() const { return m_volver; }
    // The texts of the actions a row offers ("Ver factura", "Cobrar").
    QStringList actionsOffered(int row) const;
    void verFactura(qint64 ventaId);
    void cobrar(qint64 ventaId);
    void loadAll();

private:
    void showCabecera();

    Deps m_deps;
    qint64 m_id;
    Json m_producto;
    LatestRequest m_productoLoad;
    QList<RowAction> m_actions;
    LoadStateStack *m_stack;
    PagedListView *m_list;
    QBoxLayout *m_headerLayout;
    QLabel *m_nombre;
    QLabel *m_facts;
    QPushButton *m_refrescar;
    QPushButton *m_volver;
    WidthSwitch *m_widths;
};
