// The create and edit form of one catalog master module: the name (checked
// only on saving), the optional second text, for categories the catalog
// switch and slug; one request per press of the save button, and back to
// the list once the backend confirmed. The edit form shows its record's
// values only once they were read: a failed read offers "Reintentar" and
// the way back, and nothing can be saved over the record meanwhile.
#pragma once

#include "screens/catalogo/catalogo_list_screen.h"
#include "screens/catalogo/catalogo_state.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppBar;
class FormView;
class LoadStateStack;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CatalogoFormScreen : public QWidget {
    Q_OBJECT
public:
    // Both hold the service (and the id) by value.
    using Load = std::function<QCoro::Task<Json>()>;
    using Save = std::function<QCoro::Task<Json>(CatalogoFormState values)>;

    // Without `load` the form is a create form, shown at once.
    CatalogoFormScreen(const CatalogoModulo &modulo, Load load, Save save, Navigate go, QWidget *parent = nullptr);

    bool isEdit() const { return bool(m_load); }
    CatalogoFormState values() const;
    void setValues(const CatalogoFormState &values);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *nombreField() const { return m_nombre; }
    QWidget *segundoField() const;
    QCheckBox *publicadoField() const { return m_publicado; }
    QLineEdit *slugField() const { return m_slug; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Reads the record again (edit form).
    QCoro::Task<void> cargar();

private:
    void guardar();

    const CatalogoModulo &m_modulo;
    Load m_load;
    Save m_save;
    Navigate m_go;
    LatestLoader m_loader;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QLineEdit *m_nombre;
    QLineEdit *m_segundoLine = nullptr;
    QPlainTextEdit *m_segundoText = nullptr;
    QCheckBox *m_publicado = nullptr;
    QLineEdit *m_slug = nullptr;
    QPushButton *m_cancel;
};
