// "Registrar Gasto" and "Editar Gasto": the date, the branch, the
// description and amount, the suppliers of a chosen category, a customer
// from the customer picker, the payment method and an attached proof. One
// multipart request per press; the form keeps what was typed until the
// backend confirmed. The edit form reads its expense first and saves nothing
// unless that read succeeded.
#pragma once

#include "screens/gastos/gastos_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class ApiClient;
class AppBar;
class ClientesService;
class Clock;
class DateField;
class FilePicker;
class FormView;
class GastosService;
class LoadStateStack;
class PrintPlatform;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class GastoFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without an id the create form, with one the edit form. `client` fetches
    // the stored proof; `picker` picks a file (the desktop's dialog when none).
    GastoFormScreen(std::shared_ptr<GastosService> service, std::shared_ptr<ClientesService> clientes,
        std::shared_ptr<ApiClient> client, std::optional<qint64> id, Navigator nav,
        std::shared_ptr<FilePicker> picker = nullptr, std::shared_ptr<Clock> clock = nullptr,
        std::shared_ptr<PrintPlatform> platform = nullptr, QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    const gastos::GastoForm &state() const { return m_state; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    DateField *fechaField() const { return m_fecha; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QLineEdit *descripcionField() const { return m_descripcion; }
    QLineEdit *montoField() const { return m_monto; }
    QComboBox *categoriaBox() const { return m_categoria; }
    QComboBox *proveedorBox() const { return m_proveedor; }
    QComboBox *metodoBox() const { return m_metodo; }
    QLabel *clienteLabel() const { return m_cliente; }
    QPushButton *clienteButton() const { return m_elegirCliente; }
    QToolButton *quitarClienteButton() const { return m_quitarCliente; }
    QPushButton *comprobanteButton() const { return m_comprobante; }
    QLabel *archivoLabel() const { return m_archivo; }
    QPushButton *verSeleccionadoButton() const { return m_verSeleccionado; }
    QPushButton *verActualButton() const { return m_verActual; }
    bool isBusy() const;
    // The preview of the chosen file (none without one).
    QDialog *openSelectedPreview();
    void guardar();

private:
    void cargar();
    void cargarProveedores(const QString &categoria, bool conSucursales);
    void fillProveedores(const Json &records);
    void fillSucursales(const Json &records);
    void seleccionarCliente();
    void showCliente();
    void pickComprobante();
    void showAdjunto();
    void updateSave();

    std::shared_ptr<GastosService> m_service;
    std::shared_ptr<ClientesService> m_clientes;
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<PrintPlatform> m_platform;
    std::optional<qint64> m_id;
    Navigator m_nav;
    std::shared_ptr<FilePicker> m_picker;
    gastos::GastoForm m_state;
    bool m_read = false; // create: the lookups arrived; edit: the expense was read
    LatestLoader m_loader;
    LatestLoader m_lookups;
    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    DateField *m_fecha = nullptr;
    QComboBox *m_sucursal = nullptr;
    QLineEdit *m_descripcion = nullptr;
    QLineEdit *m_monto = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_proveedor = nullptr;
    QComboBox *m_metodo = nullptr;
    QLabel *m_cliente = nullptr;
    QPushButton *m_elegirCliente = nullptr;
    QToolButton *m_quitarCliente = nullptr;
    QPushButton *m_comprobante = nullptr;
    QLabel *m_archivo = nullptr;
    QPushButton *m_verSeleccionado = nullptr;
    QPushButton *m_verActual = nullptr;
};
