// The two quote forms, "/cotizaciones/nuevo" and "/cotizaciones/editar/:id":
// the customer, user and currency choices, the date, validity and notes, the
// line editor with its subtotals and total, and one save per press. The
// create form is usable at once and fills its choices when the lookups
// come; the edit form reads the lookups and the quote first and saves
// nothing until both were read. Both leave for the quote list.
#pragma once

#include "screens/cotizaciones/cotizacion_form_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class CotizacionesService;
class FormView;
class LoadStateStack;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class CotizacionFormScreen : public QWidget {
    Q_OBJECT
public:
    // Without an id the create form; with one the edit form of that quote.
    CotizacionFormScreen(std::shared_ptr<CotizacionesService> service, std::optional<qint64> id, Navigator navigator,
        QWidget *parent = nullptr);

    bool isEdit() const { return m_id.has_value(); }
    const cotizaciones::CotizacionFormState &state() const { return m_state; }

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QComboBox *clienteField() const { return m_cliente; }
    QComboBox *usuarioField() const { return m_usuario; }
    QComboBox *monedaField() const { return m_moneda; }
    QLineEdit *fechaField() const { return m_fecha; }
    QLineEdit *validezField() const { return m_validez; }
    QPlainTextEdit *notasField() const { return m_notas; }
    QPushButton *addLineButton() const { return m_addLine; }
    QPushButton *leaveButton() const { return m_leave; }
    // The total line; hidden while there are no lines.
    QLabel *totalLabel() const { return m_total; }

    // The widgets of one line of the editor, in the lines' order.
    struct LineWidgets {
        QComboBox *producto = nullptr;
        QLineEdit *cantidad = nullptr;
        QLineEdit *precio = nullptr;
        QLabel *precioLabel = nullptr;
        QLabel *subtotal = nullptr;
        QToolButton *quitar = nullptr;
    };
    int lineCount() const { return int(m_lines.size()); }
    LineWidgets line(int index) const { return m_lines.value(index); }

    // Reads the lookups (and, on the edit form, the quote) again.
    QCoro::Task<void> cargar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void guardar();
    void leave();
    // The three choices from the lookups and the state, without signals.
    void fillChoices();
    // The line rows made again: after a line was added or removed.
    void rebuildLines();
    // The price fields, their captions, the subtotals and the total from the state.
    void refreshAmounts(bool prices);
    // The lines as they stand are the saved ones: leaving asks nothing.
    void markClean();

    std::shared_ptr<CotizacionesService> m_service;
    std::optional<qint64> m_id;
    Navigator m_nav;
    cotizaciones::CotizacionFormState m_state;
    QList<cotizaciones::Linea> m_cleanLines;
    std::optional<QString> m_cleanMoneda;
    LatestLoader m_loader;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QComboBox *m_cliente;
    QComboBox *m_usuario;
    QComboBox *m_moneda;
    QLineEdit *m_fecha;
    QLineEdit *m_validez;
    QPlainTextEdit *m_notas;
    QWidget *m_linesBox;
    QVBoxLayout *m_linesLayout;
    QList<LineWidgets> m_lines;
    QLabel *m_total;
    QPushButton *m_addLine;
    QPushButton *m_leave;
    bool m_focused = false;
};

class CrearCotizacionesScreen : public CotizacionFormScreen {
    Q_OBJECT
public:
    CrearCotizacionesScreen(
        std::shared_ptr<CotizacionesService> service, Navigator navigator, QWidget *parent = nullptr)
        : CotizacionFormScreen(std::move(service), std::nullopt, std::move(navigator), parent)
    {
    }
};

class EditarCotizacionesScreen : public CotizacionFormScreen {
    Q_OBJECT
public:
    EditarCotizacionesScreen(
        std::shared_ptr<CotizacionesService> service, qint64 id, Navigator navigator, QWidget *parent = nullptr)
        : CotizacionFormScreen(std::move(service), id, std::move(navigator), parent)
    {
    }
};
