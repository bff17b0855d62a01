// The sale editor's cart panel: the cart's totals rows, the save and invoice
// buttons, the payment condition, the payments and the supplies, and the
// quick summary, drawn from cart_panel_state and redrawn on every change of
// the sale. The buttons start the SaleSaver's actions; while one is on its
// way both are disabled, so a double click or a second Enter sends nothing.
#pragma once

#include "screens/ventas/pos/cart_panel_state.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SaleEditLock;
class SaleModel;
class SaleSaver;

class CartPanel : public QWidget {
    Q_OBJECT
public:
    CartPanel(
        SaleModel *model, SaleEditLock *lock, SaleSaver *saver, cart_panel::Flags flags, QWidget *parent = nullptr);

    QPushButton *saveButton() const { return m_save; }
    QPushButton *invoiceButton() const { return m_invoice; }
    QPushButton *addPagoButton() const { return m_addPago; }
    QPushButton *suppliesButton() const { return m_supplies; }
    // The totals rows as drawn, "label: value" each.
    QStringList shownRows() const;

signals:
    void addPagoRequested();
    void suppliesRequested();

private:
    void refresh();

    QPointer<SaleModel> m_model;
    QPointer<SaleEditLock> m_lock;
    QPointer<SaleSaver> m_saver;
    cart_panel::Flags m_flags;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_invoice = nullptr;
    QComboBox *m_condicion = nullptr;
    QPushButton *m_addPago = nullptr;
    QLabel *m_pagos = nullptr;
    QLabel *m_pagado = nullptr;
    QLabel *m_faltante = nullptr;
    QPushButton *m_supplies = nullptr;
    QLabel *m_summary = nullptr;
};
