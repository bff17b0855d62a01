// The table forms: "Nueva Mesa" (name, capacity, comments) and "Editar Mesa"
// (the same with the state), one form view and one state for both. The edit
// form loads its table first and shows a spinner while it loads and while it
// saves; every save and "Volver" go to the tables list.
#pragma once

#include "screens/mesas/mesas_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class FormView;
class LatestLoader;
class LoadStateStack;
class MesasService;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Router;

class MesaFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without an id the create form, with one the edit form of that table.
    MesaFormScreen(
        std::shared_ptr<MesasService> service, Router *router, std::optional<qint64> id, QWidget *parent = nullptr);

    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    AppBar *appBar() const { return m_bar; }
    QLineEdit *nombre() const { return m_nombre; }
    QLineEdit *capacidad() const { return m_capacidad; }
    QComboBox *estado() const { return m_estado; } // none on the create form
    QPlainTextEdit *comentarios() const { return m_comentarios; }
    QPushButton *volver() const { return m_volver; }
    const MesaFormState &values() const { return m_values; }

private:
    void load();
    void save();
    void showValues();
    void backToList();

    std::shared_ptr<MesasService> m_service;
    Router *m_router;
    std::optional<qint64> m_id;
    MesaFormState m_values;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    LatestLoader *m_loader;
    QLineEdit *m_nombre;
    QLineEdit *m_capacidad;
    QComboBox *m_estado = nullptr;
    QPlainTextEdit *m_comentarios;
    QPushButton *m_volver;
};

class CrearMesaScreen : public MesaFormScreen {
    Q_OBJECT
public:
    CrearMesaScreen(std::shared_ptr<MesasService> service, Router *router, QWidget *parent = nullptr)
        : MesaFormScreen(std::move(service), router, std::nullopt, parent)
    {
    }
};

class EditarMesaScreen : public MesaFormScreen {
    Q_OBJECT
public:
    EditarMesaScreen(std::shared_ptr<MesasService> service, Router *router, qint64 id, QWidget *parent = nullptr)
        : MesaFormScreen(std::move(service), router, id, parent)
    {
    }
};
