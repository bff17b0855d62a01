// The customer create and edit forms: identity, contact, type, wholesale
// flag, points, the default address through the country, department and
// city cascade, and a photo; the edit form adds the credit limit, the
// balance in favour with its log, and the stored photo. One multipart save
// per press.
#pragma once

#include "ui/navigator.h"

#include "screens/clientes/clientes_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class ClientesService;
class FilePicker;
class FormView;
class LoadStateStack;
class NetworkImage;
class PrintPlatform;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class ClienteFormScreen : public QWidget {
    Q_OBJECT
public:
    // No id: the create form; an id: the edit form of that customer.
    ClienteFormScreen(std::shared_ptr<ClientesService> service, std::optional<qint64> id,
        std::shared_ptr<FilePicker> picker, Navigator nav, QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    FormView *form() const { return m_form; }
    // The "Dirección" section (its fields and their messages).
    FormView *addressForm() const { return m_address; }
    // Whether the two sections stand side by side.
    bool sectionsSideBySide() const;
    LoadStateStack *stack() const { return m_stack; }
    QLineEdit *field(const QString &key) const;
    QComboBox *tipoDniBox() const { return m_tipoDni; }
    QComboBox *tipoClienteBox() const { return m_tipoCliente; }
    QCheckBox *mayoristaBox() const { return m_mayorista; }
    QPlainTextEdit *direccionField() const { return m_direccion; }
    QComboBox *paisBox() const { return m_pais; }
    QComboBox *departamentoBox() const { return m_depto; }
    QComboBox *ciudadBox() const { return m_ciudad; }
    QPushButton *fotoButton() const { return m_fotoButton; }
    QPushButton *historialButton() const { return m_historial; }
    QAction *verFotoAction() const { return m_verFoto; }
    // Where the photo viewer's "Compartir" and "Descargar/Guardar" save.
    void setPrintPlatform(std::shared_ptr<PrintPlatform> platform) { m_platform = std::move(platform); }
    const clientes::AddressCascade &cascade() const { return m_cascade; }

    // The cascade's steps, as the menus run them.
    void choosePais(const std::optional<QString> &id);
    void chooseDepartamento(const std::optional<QString> &id);

private:
    void build();
    void arrange(bool wideBody);
    void cargarPaises();
    void cargarTodo();
    void applyRecord(const clientes::ClienteForm &values);
    // What both sections show now is stored: leaving asks nothing.
    void markStored();
    void fillMenu(QComboBox *box, const Json &list, const QString &fallback, const std::optional<QString> &chosen);
    void pickFoto();
    void showFoto();
    void abrirHistorialSaldo();
    void verFoto();
    void guardar();
    clientes::ClienteForm readForm() const;

    std::shared_ptr<ClientesService> m_service;
    std::optional<qint64> m_id;
    std::shared_ptr<FilePicker> m_picker;
    Navigator m_nav;
    std::shared_ptr<PrintPlatform> m_platform;
    clientes::ClienteForm m_values;
    clientes::AddressCascade m_cascade;
    bool m_filling = false;

    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    FormView *m_address = nullptr;
    QWidget *m_sections = nullptr;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_volver = nullptr;
    QPushButton *m_save = nullptr;
    QAction *m_verFoto = nullptr;
    QHash<QString, QLineEdit *> m_lines;
    QComboBox *m_tipoDni = nullptr;
    QComboBox *m_tipoCliente = nullptr;
    QCheckBox *m_mayorista = nullptr;
    QPlainTextEdit *m_direccion = nullptr;
    QComboBox *m_pais = nullptr;
    QComboBox *m_depto = nullptr;
    QComboBox *m_ciudad = nullptr;
    QPushButton *m_fotoButton = nullptr;
    QPushButton *m_historial = nullptr;
    NetworkImage *m_preview = nullptr;
};

class CrearClienteScreen : public ClienteFormScreen {
    Q_OBJECT
public:
    CrearClienteScreen(std::shared_ptr<ClientesService> service, std::shared_ptr<FilePicker> picker, Navigator nav,
        QWidget *parent = nullptr)
        : ClienteFormScreen(std::move(service), std::nullopt, std::move(picker), std::move(nav), parent)
    {
    }
};

class EditarClienteScreen : public ClienteFormScreen {
    Q_OBJECT
public:
    EditarClienteScreen(std::shared_ptr<ClientesService> service, qint64 id, std::shared_ptr<FilePicker> picker,
        Navigator nav, QWidget *parent = nullptr)
        : ClienteFormScreen(std::move(service), id, std::move(picker), std::move(nav), parent)
    {
    }
};
