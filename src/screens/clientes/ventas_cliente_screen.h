// The sales of one customer, page by page, under a header with the
// customer's balance in favour and credit limit: a filter between all
// sales, those with pending debt and those paid with the balance, each
// sale's invoice, and collecting pending credit through the partial-payment
// dialog (after a saved payment the customer and page 1 are read again).
#pragma once

#include "ui/navigator.h"

#include "core/guarded_launch.h"
#include "data/json.h"
#include "ui/frames/row_actions.h"

#include <QWidget>

#include <memory>

class AuthService;
class ClientesService;
class FilePicker;
class LoadStateStack;
class PagedListView;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class VentasService;
class WidthSwitch;

class VentasClienteScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<VentasService> ventas;
        std::shared_ptr<ClientesService> clientes;
        AuthService *session = nullptr;
        Navigator nav;
        std::shared_ptr<FilePicker> picker; // the payment proofs of a collection
    };

    VentasClienteScreen(Deps deps, qint64 clienteId, QWidget *parent = nullptr);

    LoadStateStack *stack() const { return m_stack; }
    PagedListView *list() const { return m_list; }
    QLabel *nombreLabel() const { return m_nombre; }
    QLabel *saldoLabel() const { return m_saldo; }
    QLabel *creditoLabel() const { return m_credito; }
    QLabel *ventasLabel() const { return m_ventas; }
    QComboBox *filtroBox() const { return m_filtro; }
    QPushButton *refrescarButton() const { return m_refrescar; }
    QPushButton *volverButton() const { return m_volver; }
    // The texts of the actions a row offers ("Ver factura", "Cobrar").
    QStringList actionsOffered(int row) const;
    void verFactura(qint64 ventaId);
    void cobrar(qint64 ventaId);

private:
    void loadAll();
    void showCabecera(const Json &cliente);
    void chooseFiltro(int index);
    void arrange(bool wide);

    Deps m_deps;
    qint64 m_id;
    QString m_tipoSaldo = QStringLiteral("all");
    LatestRequest m_clienteLoad;
    QList<RowAction> m_actions;
    LoadStateStack *m_stack;
    PagedListView *m_list;
    QWidget *m_block;
    QWidget *m_buttons;
    QBoxLayout *m_headerLayout;
    QLabel *m_nombre;
    QLabel *m_saldo;
    QLabel *m_credito;
    QLabel *m_ventas;
    QComboBox *m_filtro;
    QPushButton *m_refrescar;
    QPushButton *m_volver;
    WidthSwitch *m_widths;
};
