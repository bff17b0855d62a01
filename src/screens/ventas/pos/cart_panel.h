// The cart pane of both POS screens: the header "Carrito" with "Vaciar",
// the line cards (CartLinesView), the totals rows with the discount, tip and
// shipping buttons, the save and invoice buttons, the payment condition, the
// payments and the supplies, and the quick summary, drawn from
// cart_panel_state and redrawn on every change of the sale. The buttons
// start the SaleSaver's actions; while one is on its way both are disabled,
// so a double click or a second Enter sends nothing.
#pragma once

#include "screens/ventas/pos/cart_panel_state.h"

#include "core/guarded_launch.h"
#include "data/json.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CartLinesView;
class Clock;
class DateField;
class ImageLoader;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SaleEditLock;
class SaleModel;
class SaleSaver;

class CartPanel : public QWidget {
    Q_OBJECT
public:
    CartPanel(
        SaleModel *model, SaleEditLock *lock, SaleSaver *saver, cart_panel::Flags flags, QWidget *parent = nullptr);

    CartLinesView *linesView() const { return m_lines; }
    QPushButton *vaciarButton() const { return m_vaciar; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *invoiceButton() const { return m_invoice; }
    QPushButton *addPagoButton() const { return m_addPago; }
    QPushButton *suppliesButton() const { return m_supplies; }
    // The credit sale's due date ("Fecha vencimiento (opcional)" / "Vence: …"
    // with "Quitar vencimiento"); shown with the condition "Credito" only.
    DateField *vencimientoField() const { return m_vencimiento; }
    // "Today" of the due date's picker (the system clock by default).
    void setClock(std::shared_ptr<Clock> clock);
    // The totals rows as drawn, "label: value" each.
    QStringList shownRows() const;
    // The payments as drawn ("title" or "title\nsubtitle"), each with its
    // delete icon; empty while "Sin pagos registrados" shows.
    QStringList shownPagos() const;
    QToolButton *pagoDeleteButton(int index) const;
    // The supplies handed out with the sale, as drawn, each with its delete icon.
    void setInsumosEntregados(const Json &entregados);
    QStringList shownInsumos() const;
    QToolButton *insumoDeleteButton(int index) const;
    // The quick summary's boxes, "label: value" each.
    QStringList shownSummary() const;
    // The colour a totals row's value is drawn in.
    QColor valueColor(const QString &label) const;
    // The text button of a totals row ("descuentoButton", "propinaButton",
    // "envioButton"); none while the row shows none.
    QPushButton *rowButton(const QString &objectName) const;
    // The lines' pictures (none: the placeholder only).
    void setImages(std::shared_ptr<ImageLoader> images);

    // The dialogs behind the totals rows' buttons. The discount asks for the
    // right to give discounts first; the shipping exists in the editor only.
    void abrirModalDescuento();
    void abrirModalPropina();
    void abrirModalEnvio();

    // The box of "Guardar" and "Facturar", at the end of the panel's column
    // until a host puts it under the view the panel scrolls in: there it
    // stays in sight and covers nothing, however far the cart scrolls.
    QWidget *actionsBox() const { return m_actions; }
    // The last totals row shown ("Total", or "Total a cobrar" with a tip
    // collected); none while the cart shows no rows.
    QWidget *lastTotalsRow() const;

    // The controls in the order Tab visits them: the lines, the totals'
    // buttons, "Guardar" and "Facturar", then the payments and the supplies.
    QList<QWidget *> tabStops() const;
    // The focus on the lines (the first control when the cart is empty).
    void focusFirst();

    // How many tax rows the sale may come to show (the distinct taxes of the
    // catalogue): their room is kept from the start.
    void setTaxRowsRoom(int rows);

signals:
    // New controls were made (a payment's or a supply's row): the page puts them in its Tab order.
    void tabStopsChanged();
    void addPagoRequested();
    void suppliesRequested();
    // The delete icon of a delivered-supply entry was pressed.
    void eliminarInsumoRequested(const Json &entry);

private:
    // One totals row, kept for the panel's life and filled on every change,
    // so that its button keeps the focus and a row that comes and goes
    // keeps its room (`reserved`) instead of pushing the rows and buttons below.
    struct RowWidgets {
        QWidget *row = nullptr;
        QLabel *label = nullptr;
        QLabel *value = nullptr;
        QPushButton *button = nullptr;
        QString style; // the last look given, to give it again only when it changes
    };

    // The totals rows on show, in their order.
    QList<const QWidget *> shownRowWidgets() const;
    void refresh();
    void refreshRows();
    void refreshPagos();
    void refreshInsumos();
    void refreshSummary();
    RowWidgets makeRow(cart_panel::TotalRow::Kind kind, bool reserved, QVBoxLayout *into);
    void fillRow(RowWidgets &widgets, const cart_panel::TotalRow *row);
    QPushButton *rowButton(cart_panel::TotalRow::Kind kind, QWidget *row);

    QPointer<SaleModel> m_model;
    QPointer<SaleEditLock> m_lock;
    QPointer<SaleSaver> m_saver;
    cart_panel::Flags m_flags;
    LatestRequest m_dialog;
    CartLinesView *m_lines = nullptr;
    QPushButton *m_vaciar = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
    RowWidgets m_subtotal, m_envio, m_descuento, m_combosRow, m_recargo, m_propina, m_totalRow, m_totalCobro;
    QVBoxLayout *m_taxLayout = nullptr;
    QList<RowWidgets> m_taxes;
    QVBoxLayout *m_comboLayout = nullptr;
    QList<QLabel *> m_comboLines;
    int m_taxRoom = 1;
    QWidget *m_actions = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_invoice = nullptr;
    QComboBox *m_condicion = nullptr;
    QWidget *m_vencimientoRow = nullptr;
    DateField *m_vencimiento = nullptr;
    QPushButton *m_addPago = nullptr;
    QVBoxLayout *m_pagos = nullptr;
    QLabel *m_sinPagos = nullptr;
    QLabel *m_pagado = nullptr;
    QLabel *m_faltante = nullptr;
    QPushButton *m_supplies = nullptr;
    QWidget *m_insumosBox = nullptr;
    QVBoxLayout *m_insumos = nullptr;
    Json m_entregados = Json::array();
    QList<QLabel *> m_summaryLabels;
    QList<QLabel *> m_summaryValues;
};
