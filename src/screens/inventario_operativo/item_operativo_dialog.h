// The form of one operative item, new or edited, in a dialog: name,
// presentation, quantities, the category (or a new one by name), supplier,
// branch, notes and whether it is active. It checks the fields on
// "Guardar", sends the item once per press and closes only once the backend
// stored it; a failure keeps it open with everything typed.
#pragma once

#include "data/json.h"
#include "screens/inventario_operativo/inventario_operativo_state.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FormView;
class InventarioOperativoService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ItemOperativoDialog : public QDialog {
    Q_OBJECT
public:
    // `item` is the row being edited, none for a new item; `lookups` holds
    // the screen's "categorias", "proveedores" and "sucursales".
    ItemOperativoDialog(std::shared_ptr<InventarioOperativoService> service, const Json &lookups,
        std::optional<Json> item, QWidget *parent);

    // Opens over `parent`; true once the item was stored.
    static QCoro::Task<bool> ask(
        QWidget *parent, std::shared_ptr<InventarioOperativoService> service, Json lookups, std::optional<Json> item);

    FormView *form() const { return m_form; }
    QLineEdit *field(const QString &key) const;
    QComboBox *choice(const QString &key) const;
    QPlainTextEdit *notasField() const { return m_notas; }
    QCheckBox *activoSwitch() const { return m_activo; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    inventario_operativo::ItemForm values() const;
    void guardar();

private:
    std::shared_ptr<InventarioOperativoService> m_service;
    std::optional<Json> m_item;
    FormView *m_form;
    QPlainTextEdit *m_notas;
    QCheckBox *m_activo;
    QPushButton *m_cancelar;
};
