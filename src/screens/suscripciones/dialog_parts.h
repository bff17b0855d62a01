// Pieces the subscription screen's dialogs share: a labelled field stacked
// over its control, the width a dialog takes in its window, a dropdown that
// also shows a stored value none of its entries carries, and the frame of the
// plan and subscription forms (their form, "Cancelar", one save per press
// and its end).
#pragma once

#include "data/json.h"
#include "data/write_outcome.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FormView;
class QComboBox;
class QLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace suscripciones_dialogs {

// The label above `field`, in a box of their own.
QWidget *labelled(const QString &label, QWidget *field);
// Narrower than 640 px, 0.92 of the window's width; else `wide` px.
void fitWidth(QDialog *dialog, QWidget *window, int wide);
// The entries of a dropdown, and the stored value as `unknownLabel` and its
// number when no entry carries it; nothing chosen without a value.
void fill(QComboBox *box, const QList<QPair<qint64, QString>> &options, std::optional<qint64> value,
    const QString &unknownLabel);
// A text box two lines high, Tab leaving it.
QPlainTextEdit *twoLineText(const QString &name, const QString &text);

} // namespace suscripciones_dialogs

// A create or edit form in a dialog: the fields go on formView(), then
// finishForm() adds "Cancelar" and the button row. One press sends one save
// (submitSave); the dialog closes answering yes once the backend confirmed,
// a refusal is toasted in the backend's words, an unknown end is told by the
// form.
class SaveDialog : public QDialog {
    Q_OBJECT
public:
    FormView *formView() const { return m_view; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    struct Texts {
        QString objectName;
        QString createTitle;
        QString editTitle;
        int width = 480;
        write_outcome::Words words;
        QString createFailure;
        QString updateFailure;
    };
    SaveDialog(bool editing, Texts texts, QWidget *parent);

    void finishForm();
    void submitSave(QCoro::Task<Json> save);
    // Opens the dialog and waits: true once saved.
    static QCoro::Task<bool> openUntilSaved(SaveDialog *dialog);

    virtual void guardar() = 0;
    // The controls the form itself does not hold back while a save runs.
    virtual void setSaving(bool saving) = 0;

private:
    bool m_editing;
    Texts m_texts;
    QVBoxLayout *m_outer;
    FormView *m_view;
    QPushButton *m_cancel = nullptr;
    std::shared_ptr<bool> m_saved = std::make_shared<bool>(false);
};
