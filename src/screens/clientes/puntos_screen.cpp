/*
 * Builds a settings page with two editable numbers, a sample amount and a calculation that follows
 * the typing. load() puts the stored record into the fields, redraw() derives the example from
 * their current text, and save() sends the checked text and then loads again. The fields
 * themselves hold the values; beside them the screen keeps the record's id and whether the last
 * load succeeded, and save() refuses to run without that success. Each request replaces the page
 * with a loading view, and its callback brings the page back.
 */
#include "screens/clientes/puntos_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/write_outcome.h"
#include "screens/clientes/puntos_state.h"
#include "services/puntos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace {

// A paragraph of the page; a role of the theme gives it its look, `layout`
// only its font or spacing.
QLabel *paragraph(const QString &text, std::optional<StyleRole> role = std::nullopt, const QString &layout = QString())
{
    // With a role, the layout text goes through the theme helper; without one it becomes the
    // label's whole style sheet, and an empty text leaves the label unstyled.
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (role)
        style_roles::apply(label, *role, layout);
    else if (!layout.isEmpty())
        label->setStyleSheet(layout);
    return label;
}

// A fixed text drawn at the start of a field, before what is typed ("L. "):
// the field keeps its own text, and the prefix keeps to its height.
class FieldPrefix : public QLabel {
public:
    // The label is a child of the edit, so the edit owns it and carries it along when moved. It
    // also filters the edit's events, since a child widget is not told by itself that its parent
    // was resized.
    FieldPrefix(const QString &prefix, QLineEdit *edit)
        : QLabel(prefix, edit)
    {
        setObjectName(QStringLiteral("prefix"));
        // Clicks on the prefix pass through to the edit, so they still place the cursor there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        style_roles::apply(this, StyleRole::Muted, QStringLiteral("background: transparent;"));
        // Typed text starts to the right of the prefix; the margin is the same text width plus 2
        // that place() gives the label.
        edit->setTextMargins(fontMetrics().horizontalAdvance(prefix) + 2, 0, 0, 0);
        edit->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // The base filter returns false, so the edit still handles its own resize event.
        return QLabel::eventFilter(watched, event);
    }

private:
    void place() { setGeometry(6, 0, fontMetrics().horizontalAdvance(text()) + 2, parentWidget()->height()); }
};

void withPrefix(QLineEdit *edit, const QString &prefix)
{
    new FieldPrefix(prefix, edit);
}

} // namespace

// Creates the widgets first, connects the typing signals after them, and draws and loads last,
// because redraw() and load() touch widgets from the whole page.
PuntosScreen::PuntosScreen(std::shared_ptr<PuntosService> service, AuthService *session, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Puntos de Recompensas"), this);
    QAction *reload
        = bar->addCommand(QStringLiteral("refresh"), QStringLiteral("Recargar"), QStringLiteral("recargar"));
    standard_actions::bindShortcut(reload, StandardCommand::Actualizar, this);
    connect(reload, &QAction::triggered, this, [this] { load(); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *scroll = new QScrollArea;
    // Lets the body follow the viewport's width, so the wrapped paragraphs break anew when the
    // window changes; otherwise the body would stay at its own size.
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    body->setMaximumWidth(720);
    auto *column = new QVBoxLayout(body);
    const QString italic = QStringLiteral("font-style: italic;");
    column->addWidget(paragraph(QStringLiteral("¿Cómo funcionan los puntos?"), StyleRole::Strong));
    column->addWidget(paragraph(QStringLiteral(
        "Los puntos de recompensas permiten fidelizar a tus clientes. Cuando un cliente hace una compra, acumula "
        "puntos según el monto. Después, esos puntos se pueden usar como descuento en futuras compras.")));
    column->addWidget(
        paragraph(QStringLiteral("Para configurar el sistema necesitas definir dos valores:"), StyleRole::Strong));

    m_form = new FormView(body, QStringLiteral("Guardar configuración"));
    m_form->setWriteWords(
        { QStringLiteral("la configuración pudo haberse guardado"), QStringLiteral("la configuración de puntos") });
    m_form->addSection(QStringLiteral("1. Factor de acumulación"));
    m_form->addField(QStringLiteral("factor_info"), QString(),
        paragraph(QStringLiteral("Indica qué fracción de punto gana el cliente por cada lempira de compra. El total de "
                                 "puntos se calcula MULTIPLICANDO el monto de la compra por este factor."),
            StyleRole::Muted));
    m_form->addField(QStringLiteral("factor_ejemplos"), QString(),
        paragraph(
            QStringLiteral("Ejemplos:\n• 0.01 = 1 punto por cada L. 100 de compra (recomendado)\n• 0.10 = 1 punto "
                           "por cada L. 10 de compra\n• 0.05 = 5 puntos por cada L. 100 de compra"),
            std::nullopt, italic));
    m_form->addField(QStringLiteral("factor_nota"), QString(),
        paragraph(QStringLiteral("Valor recomendado: 0.01"), StyleRole::InfoNotice));
    m_factor = new QLineEdit;
    m_factor->setObjectName(QStringLiteral("factor"));
    m_factor->setPlaceholderText(QStringLiteral("Recomendado: 0.01"));
    // The same key names this value in the errors and the body of puntos::buildSave(); the two
    // must stay equal, as must "valor_punto" below.
    m_form->addField(QStringLiteral("factor_acumulacion"), QStringLiteral("Factor de acumulación"), m_factor);

    m_form->addSection(QStringLiteral("2. Valor por punto"));
    m_form->addField(QStringLiteral("valor_info"), QString(),
        paragraph(
            QStringLiteral(
                "Indica cuánto vale cada punto en lempiras al momento de canjearlo como descuento en una compra."),
            StyleRole::Muted));
    m_form->addField(QStringLiteral("valor_ejemplos"), QString(),
        paragraph(
            QStringLiteral("Ejemplos:\n• 0.10 = cada punto vale L. 0.10 de descuento (recomendado)\n• 0.50 = cada "
                           "punto vale L. 0.50 de descuento\n• 1.00 = cada punto vale L. 1.00 de descuento"),
            std::nullopt, italic));
    m_form->addField(QStringLiteral("valor_nota"), QString(),
        paragraph(QStringLiteral("Valor recomendado: 0.10"), StyleRole::InfoNotice));
    m_valor = new QLineEdit;
    m_valor->setObjectName(QStringLiteral("valor"));
    m_valor->setPlaceholderText(QStringLiteral("Recomendado: 0.10"));
    withPrefix(m_valor, QStringLiteral("L. "));
    m_form->addField(QStringLiteral("valor_punto"), QStringLiteral("Valor por punto"), m_valor);

    m_form->addSection(QStringLiteral("Ejemplo de cálculo"));
    m_form->addField(QStringLiteral("ejemplo_info"), QString(),
        paragraph(QStringLiteral("Escribe un monto de compra para ver cuántos puntos ganaría un cliente:")));
    // With an amount already present, the example appears as soon as both settings are above 0.
    m_monto = new QLineEdit(QStringLiteral("500"));
    m_monto->setObjectName(QStringLiteral("monto"));
    withPrefix(m_monto, QStringLiteral("L. "));
    m_form->addField(QStringLiteral("monto"), QStringLiteral("Monto de compra de ejemplo"), m_monto);
    m_resultado = paragraph(QString(), std::nullopt, QStringLiteral("font-family: monospace;"));
    m_resultado->setObjectName(QStringLiteral("resultado"));
    m_form->addField(QStringLiteral("resultado"), QString(), m_resultado);
    m_aviso
        = paragraph(QStringLiteral("Completa los dos campos de configuración arriba para ver el ejemplo de cálculo."),
            StyleRole::WarningNotice);
    m_aviso->setObjectName(QStringLiteral("aviso"));
    m_form->addField(QStringLiteral("aviso"), QString(), m_aviso);
    column->addWidget(m_form);

    auto *actions = new QHBoxLayout;
    m_recargar = new QPushButton(QStringLiteral("Cancelar / Recargar"));
    m_recargar->setObjectName(QStringLiteral("cancelarRecargar"));
    connect(m_recargar, &QPushButton::clicked, this, [this] { load(); });
    actions->addWidget(m_recargar);
    actions->addStretch();
    column->addLayout(actions);
    m_idLabel = paragraph(QString(), StyleRole::Caption);
    m_idLabel->setObjectName(QStringLiteral("idConfiguracion"));
    column->addWidget(m_idLabel);
    column->addStretch();
    scroll->setWidget(body);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);

    // Connected only now: redraw() uses the result, notice and id labels, which did not exist yet
    // when the amount field received its text.
    for (QLineEdit *edit : { m_factor, m_valor, m_monto })
        connect(edit, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_form, &FormView::saveRequested, this, [this] { save(); });
    // A null session counts as lacking the permission. Only the save action is disabled; the
    // fields stay editable, so the example can still be tried out.
    if (!(m_session && m_session->hasPermission(QStringLiteral("configuracion_puntos.editar"))))
        m_form->saveAction()->setEnabled(false);
    // Gives the page a consistent state before any reply: the settings are still empty, so the
    // notice shows and the result and id are hidden.
    redraw();
    load();
}

// Recomputes everything shown from the text of the three fields and from m_id. It changes no
// field, so running it from textChanged cannot trigger itself again.
void PuntosScreen::redraw()
{
    // The value of a point goes before the factor here, the reverse of their order on the page.
    // All three are strings, so the compiler would not notice a swap.
    const puntos::Example e = puntos::example(m_valor->text(), m_factor->text(), m_monto->text());
    // Exactly one of notice and result is visible. The amount plays no part in this: an empty one
    // counts as 0 and gives "0.0 puntos".
    m_aviso->setVisible(!e.complete());
    m_resultado->setVisible(e.complete());
    if (e.complete()) {
        // With factor 0.01, value 0.10 and amount 500, the lines give 500 × 0.01 = "5.0 puntos"
        // and 5 × 0.10 = "L. 0.50".
        QStringList lines = { QStringLiteral("Factor de acumulación: ") + e.factorText(),
            QStringLiteral("Valor de cada punto: ") + e.valorText(),
            QStringLiteral("Monto de compra: ") + e.montoText(), QString(),
            QStringLiteral("Puntos que ganaría el cliente: ") + e.puntosText(),
            QStringLiteral("Equivalentes a un descuento de: ") + e.descuentoText(), QString() };
        lines << e.calculo();
        m_resultado->setText(lines.join(QLatin1Char('\n')));
    }
    // Id 0 stands for settings not stored yet or not read, so there is no id to show.
    m_idLabel->setVisible(m_id != 0);
    m_idLabel->setText(QStringLiteral("ID de configuración: ") + QString::number(m_id));
}

// Reads the record and overwrites the fields, which also discards unsaved typing; the button below
// the form relies on this to cancel edits.
void PuntosScreen::load()
{
    m_stack->showLoading();
    launchGuarded(this, m_service->leerConfiguracion(), [this](Outcome<Json> outcome) {
        try {
            // A request that failed shows the empty record without a message,
            // but nothing was read: saving stays closed until a load succeeds.
            // A tenant without stored settings reads as an empty record and
            // saves as one (the id 0).
            const puntos::Record r = puntos::readReply(outcome.ok() ? outcome.get() : Json::object());
            // Set before the fields, because setText() emits textChanged and so runs redraw(),
            // which reads the id. When readReply() throws, this line is not reached and both the
            // id and the fields keep their former values.
            m_id = r.id;
            m_loaded = outcome.ok();
            m_valor->setText(r.valorPunto);
            m_factor->setText(r.factorAcumulacion);
        } catch (...) {
            // Reached when the reply arrived but is not a usable record. Saving closes here too,
            // as the fields may not match what is stored.
            m_loaded = false;
            ToastService::show(this,
                failure_report::prefixed(QStringLiteral("Error cargando configuración: "), std::current_exception()));
        }
        // Needed although setText() already triggers it: a text that stays the same emits no
        // signal, yet the id may have changed.
        redraw();
        m_stack->showContent();
    });
}

// Passes three gates in order: a loaded record, valid numbers, then the request itself.
void PuntosScreen::save()
{
    // After a failed load m_id is 0, the same as for settings never stored, so only this flag
    // tells the two apart.
    if (!m_loaded) {
        ToastService::show(
            this, QStringLiteral("La configuración no se ha cargado; recargue antes de guardar."), ToastKind::Error);
        return;
    }
    // Checked before the loading view appears, so a wrong number leaves the form in sight with its
    // errors.
    const puntos::Save s = puntos::buildSave(m_valor->text(), m_factor->text());
    m_form->showErrors(s.errors);
    if (!s.errors.isEmpty())
        return;
    m_stack->showLoading();
    m_form->submit(m_service->updateConfiguracion(m_id, s.body), [this](Outcome<Json> outcome) {
        // Comes first so that every outcome returns to the form. After a failure the typed values
        // are still there and m_loaded is unchanged, so the user can try again.
        m_stack->showContent();
        if (!outcome.ok()) {
            // An unknown outcome is told by the form.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    QStringLiteral("Error actualizando: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")));
            return;
        }
        ToastService::show(this, QStringLiteral("Configuración actualizada"));
        // Shows the values as the backend now returns them and picks up the record's id, which
        // matters after a first save made with id 0.
        load();
    });
}
