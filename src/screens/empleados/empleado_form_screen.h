// The employee create and edit forms: name, identity, contact, dates,
// address, salary and commission, remarks, branch, the linked user (with the
// box that explains the link), the state (edit only) and a photo. Checked
// when "Guardar" is pressed; one multipart request per press; the form keeps
// what was typed until the backend confirmed. The edit form reads the
// employee first and cannot be saved unless that read succeeded.
#pragma once

#include "core/clock.h"
#include "screens/empleados/empleados_state.h"
#include "ui/navigator.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class EmpleadosService;
class FechaCampo;
class FilePicker;
class FormView;
class LoadStateStack;
class NetworkImage;
class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class VinculacionInfoBanner;

class EmpleadoFormScreen : public QWidget {
    Q_OBJECT
public:
    // No id: the create form; an id: the edit form of that employee.
    EmpleadoFormScreen(std::shared_ptr<EmpleadosService> service, std::optional<qint64> id,
        std::shared_ptr<FilePicker> picker, Navigator nav, std::shared_ptr<Clock> clock = nullptr,
        QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    // The edit form's record was read: only then may it be saved.
    bool isLoaded() const { return m_loaded; }
    LoadStateStack *stack() const { return m_stack; }
    QLineEdit *line(const QString &key) const;
    FechaCampo *fecha(const QString &key) const;
    QPlainTextEdit *observaciones() const { return m_observaciones; }
    QComboBox *tipoIdentidadBox() const { return m_tipoIdentidad; }
    QComboBox *estadoBox() const { return m_estado; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QComboBox *usuarioBox() const { return m_usuario; }
    QLabel *usuarioHelp() const { return m_usuarioHelp; }
    QWidget *sinUsuariosWarning() const { return m_sinUsuarios; }
    VinculacionInfoBanner *banner() const { return m_banner; }
    QPushButton *fotoButton() const { return m_fotoButton; }
    QLabel *fotoName() const { return m_fotoName; }
    NetworkImage *preview() const { return m_preview; }
    QAction *saveAction() const;
    QPushButton *volverButton() const { return m_volver; }
    // The message under a field; empty when none.
    QString errorOf(const QString &key) const;
    // Whether the two controls of a row stand side by side (the row of `key`).
    bool sideBySide(const QString &key) const;
    // The values as the save would read them.
    empleados::EmpleadoForm values() const;

private:
    void build();
    // One field in a form of its own, so that two can share a row.
    FormView *cell(const QString &key, const QString &label, QWidget *field);
    // Takes the cells of `cells` (a cell, or a widget holding one) in their
    // order on the page.
    void place(QWidget *cells);
    QBoxLayout *row(QWidget *left, QWidget *right = nullptr, bool switchAt600 = false);
    void cargar();
    void applyForaneas(const empleados::Foraneas &foraneas);
    void applyRecord(const empleados::EmpleadoGuardado &guardado);
    void updateUsuarioNotes();
    void showErrors(const FieldErrors &errors);
    void markClean();
    void pickFoto();
    void showFoto();
    void guardar();

    std::shared_ptr<EmpleadosService> m_service;
    std::optional<qint64> m_id;
    std::shared_ptr<FilePicker> m_picker;
    Navigator m_nav;
    std::shared_ptr<Clock> m_clock;
    bool m_loaded = false;
    bool m_saved = false;
    std::optional<empleados::FotoElegida> m_foto;
    QString m_fotoGuardada;
    QString m_usuarioVinculado; // the display name of the user linked when read
    int m_usuariosOfrecidos = 0; // the users of the lookup

    LoadStateStack *m_stack = nullptr;
    QVBoxLayout *m_column = nullptr;
    FormView *m_form = nullptr; // the save and its buttons; the cells are its parts
    QList<FormView *> m_cells; // in their order on the page
    QHash<QString, FormView *> m_cellOf;
    QHash<QString, QBoxLayout *> m_rowOf;
    QHash<QString, QLineEdit *> m_lines;
    QHash<QString, FechaCampo *> m_fechas;
    QPlainTextEdit *m_observaciones = nullptr;
    QComboBox *m_tipoIdentidad = nullptr;
    QComboBox *m_estado = nullptr;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_usuario = nullptr;
    QLabel *m_usuarioHelp = nullptr;
    QWidget *m_sinUsuarios = nullptr;
    VinculacionInfoBanner *m_banner = nullptr;
    QPushButton *m_fotoButton = nullptr;
    QLabel *m_fotoName = nullptr;
    NetworkImage *m_preview = nullptr;
    QPushButton *m_volver = nullptr;
};

class CrearEmpleadoScreen : public EmpleadoFormScreen {
    Q_OBJECT
public:
    CrearEmpleadoScreen(std::shared_ptr<EmpleadosService> service, std::shared_ptr<FilePicker> picker, Navigator nav,
        std::shared_ptr<Clock> clock = nullptr, QWidget *parent = nullptr)
        : EmpleadoFormScreen(
            std::move(service), std::nullopt, std::move(picker), std::move(nav), std::move(clock), parent)
    {
    }
};

class EditarEmpleadoScreen : public EmpleadoFormScreen {
    Q_OBJECT
public:
    EditarEmpleadoScreen(std::shared_ptr<EmpleadosService> service, qint64 id, std::shared_ptr<FilePicker> picker,
        Navigator nav, std::shared_ptr<Clock> clock = nullptr, QWidget *parent = nullptr)
        : EmpleadoFormScreen(std::move(service), id, std::move(picker), std::move(nav), std::move(clock), parent)
    {
    }
};
