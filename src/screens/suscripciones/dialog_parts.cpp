/*
 * Holds the small field helpers and the save cycle of the form dialogs. A derived constructor adds
 * its fields to the form SaveDialog has built and ends with finishForm(). A save request then runs
 * guardar(), which may call submitSave(); success sets the shared m_saved flag and closes the
 * dialog, and openUntilSaved() returns that flag.
 */
#include "screens/suscripciones/dialog_parts.h"

#include "ui/dialog_wait.h"
#include "ui/frames/form_view.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace suscripciones_dialogs {

// The box has no parent until the caller places it. The field becomes a child of the box, so
// hiding or deleting the box takes the field along.
QWidget *labelled(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label);
    style_roles::apply(caption, StyleRole::Caption);
    caption->setBuddy(field);
    field->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

void fitWidth(QDialog *dialog, QWidget *window, int wide)
{
    const int available = window ? window->width() : wide;
    // A 500 px window gives int(460.0) = 460; one of 640 px or more gives the full `wide`.
    dialog->setFixedWidth(available < 640 ? int(available * 0.92) : wide);
}

void fill(QComboBox *box, const QList<QPair<qint64, QString>> &options, std::optional<qint64> value,
    const QString &unknownLabel)
{
    for (const auto &[id, label] : options)
        box->addItem(label, id);
    // With entries 1 and 3 and a stored 7, an entry "Impuesto #7" carrying 7 is added when the
    // label is "Impuesto #". Without it the stored value would show as no choice.
    if (value && box->findData(*value) < 0)
        box->addItem(unknownLabel + QString::number(*value), *value);
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}

QPlainTextEdit *twoLineText(const QString &name, const QString &text)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 16);
    return edit;
}

} // namespace suscripciones_dialogs

// Builds only the frame: the fields belong to the derived class, whose constructor has not run
// yet, so the buttons wait for finishForm().
SaveDialog::SaveDialog(bool editing, Texts texts, QWidget *parent)
    : QDialog(parent)
    , m_editing(editing)
    , m_texts(std::move(texts))
{
    setObjectName(m_texts.objectName);
    setWindowTitle(m_editing ? m_texts.editTitle : m_texts.createTitle);
    setModal(true);
    suscripciones_dialogs::fitWidth(this, parent ? parent->window() : nullptr, m_texts.width);
    m_outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_view = new FormView(nullptr, m_editing ? QStringLiteral("Guardar") : QStringLiteral("Crear"));
    m_view->setWriteWords(m_texts.words);
    // The scroll area takes ownership of the form, which was created without a parent.
    scroll->setWidget(m_view);
    m_outer->addWidget(scroll, 1);
}

// Call once, after the last field: the values present now become the clean state, and the focus
// needs a field to go to.
void SaveDialog::finishForm()
{
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancelarButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_view->addButton(m_cancel);
    m_view->placeButtons(m_outer);
    connect(m_view, &FormView::saveRequested, this, [this] { guardar(); });
    // Enter saves from any field or button, Escape is "Cancelar" (nothing
    // while a save runs and "Cancelar" is held back).
    key_rules::bindDialog(this, m_view->saveButton(), m_cancel);
    m_view->markClean();
    // The dialog opens on its first field, not on the scrolled form.
    m_view->focusFirstField();
}

void SaveDialog::submitSave(QCoro::Task<Json> save)
{
    setSaving(true);
    m_view->submit(std::move(save), [this](Outcome<Json> outcome) {
        // Released first on every outcome, so that after a failure the user can correct the form
        // and press again.
        setSaving(false);
        if (outcome.ok()) {
            *m_saved = true;
            accept();
            return;
        }
        // Only a refusal is toasted here; other errors add no message from this callback.
        if (write_outcome::kindOf(outcome.error()) == write_outcome::Kind::Refused)
            ToastService::show(this,
                write_outcome::refusedText(outcome.error(), m_editing ? m_texts.updateFailure : m_texts.createFailure),
                ToastKind::Error);
    });
}

QCoro::Task<bool> SaveDialog::openUntilSaved(SaveDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The flag outlives the dialog, which deletes itself on close; it stays false when the dialog
    // was cancelled.
    const auto saved = dialog->m_saved;
    co_await openAndWait(dialog);
    co_return *saved;
}
