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

signals:
    void addPagoRequested();
    void suppliesRequested();
    // The delete icon of a delivered-supply entry was pressed.
    void eliminarInsumoRequested(const Json &entry);

private:
    void refresh();
    void refreshPagos();
    void refreshInsumos();
    void refreshSummary();
    QPushButton *rowButton(cart_panel::TotalRow::Kind kind, const QString &text, QWidget *row);
    QWidget *totalRowWidget(const cart_panel::TotalRow &row);

    QPointer<SaleModel> m_model;
    QPointer<SaleEditLock> m_lock;
    QPointer<SaleSaver> m_saver;
    cart_panel::Flags m_flags;
    LatestRequest m_dialog;
    CartLinesView *m_lines = nullptr;
    QPushButton *m_vaciar = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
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
