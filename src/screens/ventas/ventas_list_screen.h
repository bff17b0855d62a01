// VentasScreen: the paged list of stored sales or of stored layaways, with
// its filters (text, branch, seller, state, dates), the table on wide windows
// and cards on narrow ones, and the actions on each record.
#pragma once

#include "screens/ventas/ventas_list_state.h"

#include "data/json.h"
#include "data/write_outcome.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AuthService;
class Clock;
class FilePicker;
class PagedListView;
class PrintPlatform;
class QComboBox;
class QLineEdit;
class QPushButton;
class Router;
class VentasService;

class VentasScreen : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString tipoRegistro; // "Venta" or "Apartado"
        QString title; // "Ventas" or "Apartados"
        QString nuevaRuta; // "/ventas/pos" or "/apartados/nuevo"
        QString editPrefix; // "/ventas/pos/editar" or "/apartados/editar"
    };
    struct Deps {
        std::shared_ptr<VentasService> ventas;
        AuthService *session = nullptr;
        Router *router = nullptr;
        std::shared_ptr<FilePicker> picker;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<PrintPlatform> print; // saving a payment's proof
    };
    VentasScreen(Config config, Deps deps, QWidget *parent = nullptr);

    PagedListView *list() const { return m_list; }
    const ventas_list::VentasListState &state() const { return *m_state; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *vendedorBox() const { return m_vendedor; }
    QComboBox *estadoBox() const { return m_estado; }
    // "Vista de registros": automatic, cards or table (narrow layout only).
    QComboBox *vistaBox() const { return m_vista; }
    QPushButton *agregarButton() const { return m_agregar; }
    ventas_list::Rights rights() const;

    // The actions of a record, as the list runs them.
    void abonar(const Venta &venta);
    void notas(const Venta &venta);
    void anular(const Venta &venta);
    void eliminar(const Venta &venta);
    void historial(const Venta &venta);
    // Opens the record in the POS editor, or its invoice view, on top of the
    // list; the list shows its page afresh when it is shown again.
    void editar(const Venta &venta);
    void verFactura(const Venta &venta);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void loadSucursales();
    void loadVendedores();
    void rebuildSucursales();
    // The write behind a dialog: busy while it runs; on success the list
    // reloaded and `done` told; a refusal told after `prefix` with the dialog
    // kept open; an unknown outcome told with `words`, the dialog closed and
    // the list reloaded to show what the backend holds.
    void runWrite(class VentaAccionDialog *dialog, std::function<QCoro::Task<Json>()> write, write_outcome::Words words,
        QString prefix, QString done, bool success);

    Config m_config;
    Deps m_deps;
    ventas_list::Rights m_rights; // read once: a new session builds new screens
    std::shared_ptr<ventas_list::VentasListState> m_state;
    Json m_sucursales = Json::array();
    PagedListView *m_list;
    QLineEdit *m_search;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_vendedor = nullptr;
    QComboBox *m_estado;
    QComboBox *m_vista;
    QPushButton *m_agregar;
    // A record was opened on top of the list, where it may have been charged,
    // invoiced or reverted.
    bool m_reloadOnReturn = false;
};
