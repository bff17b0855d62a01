// A create or edit form: one row per field with its label, the field and an
// error line under it; a save action that is disabled from the press until
// the request it started has ended, so one press sends one request; and the
// messages of a rejected save (a 422 reply's "errors", or the screen's own
// validation) shown under their fields with the first one focused.
#pragma once

#include "core/guarded_launch.h"
#include "data/field_errors.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;

class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(QWidget *parent = nullptr, const QString &saveText = QStringLiteral("Guardar"));

    // Adds a row; the form takes the field over. `key` is the field's name
    // in the backend's "errors" and in the screen's validation.
    void addField(const QString &key, const QString &label, QWidget *field);
    // A heading between rows.
    void addSection(const QString &title);
    QWidget *field(const QString &key) const;
    QLabel *errorLabel(const QString &key) const;
    QString errorOf(const QString &key) const;
    QStringList keys() const;

    // Shows the messages under their fields (clearing the others) and
    // focuses the first field of the form, in the form's order, that has
    // one. Gives the messages that match no field, for the screen to show
    // otherwise. An empty list clears every error line.
    FieldErrors showErrors(const FieldErrors &errors);
    void clearErrors() { showErrors({}); }

    // The save command: a button under the form, or an app bar's command.
    // Triggering it emits saveRequested with the action already disabled;
    // it comes back enabled at once unless submit() started a request.
    QAction *saveAction() const { return m_save; }
    // Another button beside the save button ("Cancelar"); the form takes it over.
    void addButton(QWidget *button);
    bool isSubmitting() const { return m_submitting; }

    // Sends the save: the save action stays disabled until `task` ends. A
    // 422 failure's "errors" are shown under their fields; then `onDone`
    // gets the outcome while the form exists (the form's values are never
    // touched: a failed or unknown save keeps what the user typed).
    template<typename T, typename Callback> QCoro::Task<void> submit(QCoro::Task<T> task, Callback onDone)
    {
        beginSubmit();
        return launchGuarded(this, std::move(task), [this, onDone = std::move(onDone)](Outcome<T> outcome) mutable {
            endSubmit(outcome.error());
            onDone(std::move(outcome));
        });
    }

signals:
    void saveRequested();

private:
    struct Row {
        QString key;
        QWidget *field;
        QLabel *error;
    };
    void beginSubmit();
    void endSubmit(const std::exception_ptr &error);
    void pressSave();
    const Row *rowOf(const QString &key) const;

    QGridLayout *m_grid;
    QHBoxLayout *m_buttons;
    QList<Row> m_rows;
    QAction *m_save;
    bool m_pressing = false;
    bool m_submitting = false;
};
