// The return create and edit forms: branch, date, customer, reason and
// notes, then one line per returned product picked from the customer's
// invoiced sales at the branch, each crediting its quantity times the unit
// price sold; one JSON save per press. The edit form is the same form
// filled from the stored return and saved to its update path.
#pragma once

#include "ui/navigator.h"

#include "screens/devoluciones/devoluciones_state.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class ClientesService;
class DevolucionesService;
class FieldErrorLine;
class FormView;
class LoadStateStack;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class DevolucionFormScreen : public QWidget {
    Q_OBJECT
public:
    struct LineWidgets {
        QPushButton *producto;
        QToolButton *eliminar;
        QLineEdit *cantidad;
        QLineEdit *monto;
        QLineEdit *observacion;
        FieldErrorLine *cantidadError;
        FieldErrorLine *montoError;
    };

    // No id: the create form; an id: the edit form of that return.
    DevolucionFormScreen(std::shared_ptr<DevolucionesService> devoluciones, std::shared_ptr<ClientesService> clientes,
        std::optional<qint64> id, Navigator nav, QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    const devoluciones::DevolucionForm &values() const { return m_values; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QLineEdit *fechaField() const { return m_fecha; }
    // The message lines of the branch and the date.
    FieldErrorLine *sucursalError() const { return m_sucursalError; }
    FieldErrorLine *fechaError() const { return m_fechaError; }
    QLineEdit *motivoField() const { return m_motivo; }
    QPlainTextEdit *notasField() const { return m_notas; }
    QPushButton *clienteButton() const { return m_cliente; }
    QPushButton *agregarButton() const { return m_agregar; }
    QLabel *totalLabel() const { return m_total; }
    const QList<LineWidgets> &lines() const { return m_lines; }

    // The pickers' answers, as their dialogs give them.
    void elegirCliente(const Json &cliente);
    void elegirLineaVendida(int line, const Json &venta, int index);
    // Opens the pickers (the customer button, a line's product button).
    void buscarCliente();
    void buscarProducto(int line);

private:
    void build();
    void cargarSucursales();
    void cargarClientes();
    void cargarDevolucion();
    void applyValues();
    void rebuildSucursales();
    void rebuildLines();
    void updateTotal();
    void setSaving(bool saving);
    void readForm();
    void guardar();
    void volver();
    // The customer, the branch and the lines, as text: what the form's own
    // rows do not hold, for telling whether the user changed anything.
    QString linesText() const;
    void markClean();

    std::shared_ptr<DevolucionesService> m_devoluciones;
    std::shared_ptr<ClientesService> m_clientes;
    std::optional<qint64> m_id;
    Navigator m_nav;
    devoluciones::DevolucionForm m_values;
    bool m_saving = false;
    QString m_cleanLines;

    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QComboBox *m_sucursal = nullptr;
    QLineEdit *m_fecha = nullptr;
    FieldErrorLine *m_sucursalError = nullptr;
    FieldErrorLine *m_fechaError = nullptr;
    QWidget *m_pair = nullptr;
    bool m_wide = true;
    QPushButton *m_cliente = nullptr;
    QLineEdit *m_motivo = nullptr;
    QPlainTextEdit *m_notas = nullptr;
    QPushButton *m_agregar = nullptr;
    QWidget *m_lineasBox = nullptr;
    QVBoxLayout *m_lineasLayout = nullptr;
    QLabel *m_total = nullptr;
    QList<LineWidgets> m_lines;
};

class CrearDevolucionScreen : public DevolucionFormScreen {
    Q_OBJECT
public:
    CrearDevolucionScreen(std::shared_ptr<DevolucionesService> devoluciones, std::shared_ptr<ClientesService> clientes,
        Navigator nav, QWidget *parent = nullptr)
        : DevolucionFormScreen(std::move(devoluciones), std::move(clientes), std::nullopt, std::move(nav), parent)
    {
    }
};

class EditarDevolucionScreen : public DevolucionFormScreen {
    Q_OBJECT
public:
    EditarDevolucionScreen(std::shared_ptr<DevolucionesService> devoluciones, std::shared_ptr<ClientesService> clientes,
        qint64 id, Navigator nav, QWidget *parent = nullptr)
        : DevolucionFormScreen(std::move(devoluciones), std::move(clientes), id, std::move(nav), parent)
    {
    }
};
