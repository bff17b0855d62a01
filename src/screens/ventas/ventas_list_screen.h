// VentasScreen: the paged list of stored sales or of stored layaways, with
// its filters (text, branch, seller, state, dates), the table on wide windows
// and cards on narrow ones, and the actions on each record.
#pragma once

#include "ui/navigator.h"

#include "screens/ventas/ventas_list_state.h"

#include "data/json.h"
#include "data/write_outcome.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class Clock;
class FilePicker;
class PagedListView;
class PrintPlatform;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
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
        Navigator nav;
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

    // The actions of a record, as the list runs them. The collect dialog
    // reloads the page after a recorded payment; from a card, after any answer.
    void abonar(const Venta &venta, bool reloadOnAnyAnswer = false);
    void notas(const Venta &venta);
    void anular(const Venta &venta);
    void eliminar(const Venta &venta);
    void historial(const Venta &venta);
    // Opens the record in the POS editor, or its invoice view, on top of the
    // list; the list shows its page afresh when it is shown again.
    void editar(const Venta &venta);
    void verFactura(const Venta &venta);
    // The card's menu of the record at `row`, opened at `at`: its entries in
    // the card's order, those the record does not offer left out.
    QMenu *openCardMenu(int row, const QPoint &at);
    // The card menu shown last (none once it closed).
    QMenu *cardMenu() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the columns and the row actions need of a record: the sale read
    // from it and the actions it offers, worked out once per page (a record
    // is asked for them by every cell and icon of its row at every paint).
    struct RowFacts {
        std::optional<Venta> venta;
        QList<ventas_list::Accion> acciones;
    };
    const RowFacts &factsOf(const Json &record) const;

    void runCardAction(ventas_list::Accion accion, const Venta &venta);
    bool showsRecord(qint64 id) const;
    void reload();
    // Hands the choices to the list's request and loads the page.
    void loadPage(int page);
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
    PagedListView *m_list = nullptr;
    QLineEdit *m_search;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_vendedor = nullptr;
    QComboBox *m_estado;
    QComboBox *m_vista;
    QPushButton *m_agregar;
    // By the record's place in the list's model, which keeps its records
    // where they are until the next page replaces them all (then this is
    // cleared); a record held elsewhere is worked out anew each time.
    mutable QHash<const Json *, RowFacts> m_facts;
    QPointer<QMenu> m_cardMenu;
    // A record was opened on top of the list, where it may have been charged,
    // invoiced or reverted.
    bool m_reloadOnReturn = false;
};
