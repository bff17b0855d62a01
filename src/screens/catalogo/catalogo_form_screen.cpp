/*
 * Shows one form for creating or editing a catalog record; a load function makes it an edit form.
 * Editing begins with cargar, which reads the record, fills the widgets through setValues and only
 * then shows them, while a create form is shown at once. Saving runs through guardar, which
 * collects the values, validates them, submits them and goes back to the list on success. The
 * constructor decides which optional widgets exist, and the pointers it leaves null steer the
 * other methods.
 */
#include "screens/catalogo/catalogo_form_screen.h"

#include "data/write_outcome.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The module is kept by reference and read again by later callbacks, so it must outlive the
// screen.
CatalogoFormScreen::CatalogoFormScreen(const CatalogoModulo &modulo, Load load, Save save, Navigate go, QWidget *parent)
    : QWidget(parent)
    , m_modulo(modulo)
    , m_load(std::move(load))
    , m_save(std::move(save))
    , m_go(std::move(go))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // isEdit() looks at m_load, which the initialiser list has already set; the `load` parameter
    // itself has been moved from.
    m_bar = new AppBar(isEdit() ? modulo.editTitle : modulo.createTitle, this);
    m_bar->setBackAction([this] { m_go(m_modulo.listPath); });
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    m_form = new FormView(nullptr, isEdit() ? QStringLiteral("Actualizar") : QStringLiteral("Guardar"));
    m_form->setWriteWords(
        { QStringLiteral("los datos pudieron haberse guardado"), QStringLiteral("la lista de ") + m_modulo.totalNoun });
    m_nombre = new QLineEdit;
    m_form->addField(QStringLiteral("nombre"), QStringLiteral("Nombre"), m_nombre);
    const QString secondKey = QString::fromStdString(modulo.secondKey);
    if (modulo.secondMultiline) {
        m_segundoText = new QPlainTextEdit;
        // Without this, Tab would type a tab character into the text instead of moving on to the
        // next field.
        m_segundoText->setTabChangesFocus(true);
        const QFontMetrics metrics(m_segundoText->font());
        // Room for three lines of text and 16 pixels more: a line spacing of 17 gives 3 * 17 + 16
        // = 67.
        m_segundoText->setFixedHeight(3 * metrics.lineSpacing() + 16);
        m_form->addField(secondKey, modulo.secondLabel, m_segundoText);
    } else {
        m_segundoLine = new QLineEdit;
        m_form->addField(secondKey, modulo.secondLabel, m_segundoLine);
    }
    if (modulo.catalogFlag) {
        m_publicado = new QCheckBox(QStringLiteral("Mostrar en catálogo"));
        // A new record starts as published; in an edit form the loaded record overwrites this.
        m_publicado->setChecked(true);
        m_form->addField(QStringLiteral("publicado_catalogo"), QString(), m_publicado);
        m_slug = new QLineEdit;
        m_form->addField(QStringLiteral("catalogo_slug"), QStringLiteral("Slug de catálogo (opcional)"), m_slug);
    }
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_go(m_modulo.listPath); });
    m_form->addButton(m_cancel);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    m_stack->setContent(m_form);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);

    if (isEdit())
        cargar();
    else
        m_stack->showContent();
}

QWidget *CatalogoFormScreen::segundoField() const
{
    // The cast gives both branches a common type, as the two editor pointers do not convert to
    // each other.
    return m_segundoText ? static_cast<QWidget *>(m_segundoText) : m_segundoLine;
}

CatalogoFormState CatalogoFormScreen::values() const
{
    CatalogoFormState values;
    values.nombre = m_nombre->text();
    values.segundo = m_segundoText ? m_segundoText->toPlainText() : m_segundoLine->text();
    // The slug field is created together with the checkbox, so one test covers both. Without them
    // the state keeps its default values for these two.
    if (m_publicado) {
        values.publicado = m_publicado->isChecked();
        values.slug = m_slug->text();
    }
    return values;
}

void CatalogoFormScreen::setValues(const CatalogoFormState &values)
{
    m_nombre->setText(values.nombre);
    if (m_segundoText)
        m_segundoText->setPlainText(values.segundo);
    else
        m_segundoLine->setText(values.segundo);
    if (m_publicado) {
        m_publicado->setChecked(values.publicado);
        m_slug->setText(values.slug);
    }
}

QCoro::Task<void> CatalogoFormScreen::cargar()
{
    // Until the record is read the form is not shown, and its save action
    // is off: an empty form must never be sent over the stored record.
    m_stack->showLoading();
    m_form->saveAction()->setEnabled(false);
    return m_loader.run(m_load(), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            const QString message = failure_report::prefixed(m_modulo.loadFailure, outcome.error());
            // The same message is used twice: in the passing toast and in the failed state, which
            // stays with its retry. The save action remains off on this path.
            ToastService::show(this, message, ToastKind::Error);
            m_stack->showFailed(message);
            return;
        }
        // The values go in before the save action is turned on, so a save can only send what came
        // from the record or was typed over it.
        setValues(CatalogoFormState::fromRecord(outcome.get(), m_modulo));
        m_form->saveAction()->setEnabled(true);
        m_stack->showContent();
    });
}

void CatalogoFormScreen::guardar()
{
    // A save request may arrive while the record is loading or after its read failed; the widgets
    // do not hold the record then, so it is dropped.
    if (m_stack->state() != LoadStateStack::State::Content)
        return;
    const CatalogoFormState state = values();
    const FieldErrors errors = state.validate();
    m_form->showErrors(errors);
    if (!errors.isEmpty())
        return;
    const bool edit = isEdit();
    m_form->submit(m_save(state), [this, edit](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            // An unknown outcome is told by the form.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    (edit ? m_modulo.updateFailure : m_modulo.createFailure)
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            // Both kinds of failure end here without navigating, so what was typed stays in the
            // form for another attempt.
            return;
        }
        ToastService::show(this, edit ? m_modulo.updated : m_modulo.created, ToastKind::Success);
        m_go(m_modulo.listPath);
    });
}
