// "Nuevo cliente": a customer created from the point of sale without leaving
// the sale (name, identity document, phone, e-mail, RTN, customer type and
// the wholesale flag), stored with one multipart request per press.
//
// Wiring (both POS screens): connect CatalogoPane::nuevoClienteRequested to
//     crearClienteRapido(screen, model, clientesService,
//         puedeCrearClientes(*session), [loader] { loader->obtenerClientes(); });
#pragma once

#include "core/guarded_launch.h"
#include "models/cliente.h"
#include "screens/ventas/pos/crear_cliente_rapido_state.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class FieldErrorLine;
class ClientesService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SaleModel;

class CrearClienteRapidoDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog ended in.
    struct Result {
        std::optional<Cliente> cliente; // the created customer, when its record could be read
        // The backend may hold a customer the screen's list lacks: stored
        // with a record that could not be read, or a create of unknown outcome.
        bool reloadClientes = false;
    };

    CrearClienteRapidoDialog(std::shared_ptr<ClientesService> clientes, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait) and waits
    // until it is saved, cancelled or dismissed.
    static QCoro::Task<Result> ask(QWidget *parent, std::shared_ptr<ClientesService> clientes);

    // While the request is on its way nothing closes the dialog, so that its
    // answer is never lost.
    void reject() override;

private:
    void guardar();
    void setSaving(bool saving);

    std::shared_ptr<ClientesService> m_clientes;
    bool m_saving = false;
    ResendGuard m_resend { pos_cliente_rapido::creadoWords };
    QLineEdit *m_nombre = nullptr;
    FieldErrorLine *m_nombreError = nullptr;
    QComboBox *m_tipoDni = nullptr;
    QLineEdit *m_dni = nullptr;
    QLineEdit *m_telefono = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_rtn = nullptr;
    QComboBox *m_tipoCliente = nullptr;
    QCheckBox *m_mayorista = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_guardar = nullptr;
    QProgressBar *m_spinner = nullptr;
    std::shared_ptr<Result> m_answer = std::make_shared<Result>();
};

// Whether the user may create customers at the point of sale: the role
// "Admin" or the permission "clientes.crear".
bool puedeCrearClientes(const AuthService &session);

// "Nuevo Cliente": without the right, the error toast "No tiene permisos
// para crear clientes" and nothing opens. Otherwise the quick customer
// dialog opens over `owner`; a created customer goes first in `model`'s
// customers and becomes the sale's customer (the lines without a hand-set
// price take its prices). When the backend stored a customer whose record
// could not be read, or a create's outcome is unknown, nothing is selected
// and `reloadClientes` runs so that the customer can be found. Nothing
// happens once `owner` or `model` is gone. Awaiting the task is optional.
QCoro::Task<void> crearClienteRapido(QWidget *owner, SaleModel *model, std::shared_ptr<ClientesService> clientes,
    bool puedeCrearClientes, std::function<void()> reloadClientes);
