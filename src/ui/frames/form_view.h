// A create or edit form: one row per field with its label, the field and an
// error line under it; a save action that is disabled from the press until
// the request it started has ended, so one press sends one request; and the
// messages of a rejected save (a 422 reply's "errors", or the screen's own
// validation) shown under their fields with the first one focused; a save
// whose outcome is unknown told as such, never as a failure to retry. A
// searchable select field takes part with its own validator, its own error
// line and its initial value (validate(), reset()).
//
// The form owns its one row of buttons (the save button and any added with
// addButton); a screen may move the row (placeButtons) or hide it and use
// the save action elsewhere, never add a second save button. The save action
// answers Ctrl+S anywhere in the form. The form knows whether the user
// changed a field since the values were last marked clean (hasChanges), and
// tells the router, which asks before a page with changes is left.
#pragma once

#include "core/guarded_launch.h"
#include "data/field_errors.h"
#include "data/write_outcome.h"
#include "ui/resend_guard.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class FieldErrorLine;
class QLabel;
class QPushButton;
class SearchableSelectFieldBase;
template<typename T> class SearchableSelectField;

class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(QWidget *parent = nullptr, const QString &saveText = QStringLiteral("Guardar"));

    // Adds a row; the form takes the field over. `key` is the field's name
    // in the backend's "errors" and in the screen's validation.
    void addField(const QString &key, const QString &label, QWidget *field);
    // A select field: the form's messages show in its own error line (under
    // its box), taking an option clears the message, validate() runs the
    // field's validator and reset() takes it back to its initial value.
    template<typename T> void addField(const QString &key, const QString &label, SearchableSelectField<T> *field)
    {
        addRow(key, label, field,
            { [field] {
                 field->validate();
                 return field->errorText();
             },
                [field] { field->reset(); } });
    }
    // A heading between rows.
    void addSection(const QString &title);
    // Another form of the page whose fields this form's save covers: a
    // section beside this one, or a small form inside one of its rows (two
    // fields side by side). The part has no save of its own (Enter in it
    // saves this form); this form's messages, checks, reset and the focus of
    // a refusal take in its rows, a part inside a row at that row's place and
    // the others after this form's rows, in the order added; field(),
    // errorOf() and keys() find its fields too.
    void addPart(FormView *part);
    // Shows or hides a field's row: its label, its field and its error line.
    // A hidden row keeps its room (Kept), so that a row coming with a load or
    // a choice moves nothing below it; a row of a section the user opens and
    // closes at will gives its room up (Folded).
    enum class RowRoom { Kept, Folded };
    void setRowShown(const QString &key, bool shown, RowRoom room = RowRoom::Kept);
    bool isRowShown(const QString &key) const;
    QWidget *field(const QString &key) const;
    // The form's error line of a field (a select field never shows it: its
    // messages go to its own line); errorOf reads either.
    FieldErrorLine *errorLabel(const QString &key) const;
    QString errorOf(const QString &key) const;
    QStringList keys() const;

    // Shows the messages under their fields (clearing the others) and
    // focuses the first field of the form, in the form's order, that has
    // one. Gives the messages that match no field, for the screen to show
    // otherwise. An empty list clears every error line.
    FieldErrors showErrors(const FieldErrors &errors);
    void clearErrors() { showErrors({}); }

    // Runs the fields' own validators (a select field's) together with the
    // screen's `errors` (its state's validate(), which wins for its field),
    // shows all of them and focuses the first invalid field in the form's
    // order. Gives every message, in the form's order and then those that
    // match no field: empty when the form may be sent.
    FieldErrors validate(const FieldErrors &errors = {});
    // The form starts again: no message, and every field that knows its
    // initial value (a select field) back to it. Other fields are the
    // screen's to refill.
    void reset();

    // The save command: a button under the form, or an app bar's command.
    // Triggering it emits saveRequested with the action already disabled;
    // it comes back enabled at once unless submit() started a request.
    QAction *saveAction() const { return m_save; }
    // The save button under the form (the row's own, wherever it stands).
    QPushButton *saveButton() const { return m_saveButton; }
    // Another button beside the save button ("Cancelar"); the form takes it over.
    void addButton(QWidget *button);
    // The row of the form's buttons: a screen may put it in a layout of its
    // own (it leaves the form then) or hide it.
    QWidget *buttonRow() const { return m_buttonRow; }
    void placeButtons(QBoxLayout *layout);
    // The buttons stand at the row's end (the default) or centred in it.
    void setButtonsCentred(bool centred);
    // When the form is wider than `width`, its fields stand in two columns,
    // the first half of them (the odd one too) on the left and the rest on
    // the right; at `width` and less in one column in their order. A form
    // with section headings keeps one column. 0 (the default): always one.
    void setTwoColumnsAbove(int width);
    bool showsTwoColumns() const { return m_twoColumns; }
    bool isSubmitting() const { return m_submitting; }

    // The values shown now are the stored ones (after a load, a fill or a
    // confirmed save): hasChanges() is false until the user changes a field.
    void markClean();
    // The first field the user can type into takes the focus; false when
    // none can (all disabled while a record loads).
    bool focusFirstField();
    // The first field that shows a message takes the focus and is brought
    // into view with its message (refusal_focus::reveal); false when none
    // does (or none of those can take it).
    bool focusFirstMessage();
    // Where the keyboard goes after a refused save (the screen's own check or
    // the backend's refusal): the first field with a message, or without one
    // the first field; never a button, where Enter would leave the form. A
    // question the save opened, or a field of another form of the page that
    // shows its message, keeps the focus. The form does it itself after a
    // press that sent nothing and after a refused submit().
    void focusAfterRefusal();
    // The one form shown inside `scope` (the form Enter saves); null without
    // exactly one.
    static FormView *soleIn(const QWidget *scope);
    // Whether a field the user touched holds another value than when the
    // form was last marked clean (or first shown). Typing a value back to
    // what it was is no change.
    bool hasChanges() const;

    // Sends the save: the save action stays disabled until `task` ends. A
    // 422 failure's "errors" are shown under their fields; then `onDone`
    // gets the outcome while the form exists (the form's values are never
    // touched: a failed or unknown save keeps what the user typed). The
    // outcome is judged by write_outcome: a save whose outcome is unknown is
    // told by the form itself, after onDone and in place of any message
    // onDone showed ("… pudo haberse guardado: revisa …"), and the next
    // press of the save action asks before sending again (ResendGuard).
    template<typename T, typename Callback> QCoro::Task<void> submit(QCoro::Task<T> task, Callback onDone)
    {
        beginSubmit();
        return launchGuarded(this, std::move(task), [this, onDone = std::move(onDone)](Outcome<T> outcome) mutable {
            const std::exception_ptr error = outcome.error();
            endSubmit(error);
            QPointer<FormView> self(this);
            onDone(std::move(outcome));
            if (self)
                self->tellUnknown(error);
        });
    }
    // The words of a save whose outcome is unknown (by default "los datos
    // pudieron haberse guardado", "la lista").
    void setWriteWords(write_outcome::Words words) { m_resend.setWords(std::move(words)); }
    const ResendGuard &resendGuard() const { return m_resend; }

signals:
    void saveRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a field does on its own: its validator's message (empty when
    // valid) and going back to its initial value.
    struct Hooks {
        std::function<QString()> check;
        std::function<void()> reset;
    };
    struct Row {
        QString key;
        QLabel *name;
        QWidget *field;
        FieldErrorLine *error;
        SearchableSelectFieldBase *select; // shows its messages in its own line
        Hooks hooks;
    };
    void addRow(const QString &key, const QString &label, QWidget *field, Hooks hooks);
    // The rows of this form and its parts, in the form's order.
    QList<const Row *> allRows() const;
    void collectRows(QList<const Row *> &out) const;
    bool focusFirstField(bool reveal);
    // Places the rows in one column or two, by the form's width.
    void arrangeColumns();
    // Tab goes through the rows in their order, then the save button and
    // the other buttons, wherever a screen made or placed them.
    void orderTabs();
    void setMessage(const Row &row, const QString &message);
    void beginSubmit();
    void endSubmit(const std::exception_ptr &error);
    void tellUnknown(const std::exception_ptr &error);
    void pressSave();
    const Row *rowOf(const QString &key) const;
    bool focusIsOnAMessage() const;
    QStringList snapshot() const;

    QGridLayout *m_grid;
    QWidget *m_buttonRow;
    QHBoxLayout *m_buttons;
    QList<Row> m_rows;
    QList<QPointer<FormView>> m_parts;
    bool m_sections = false;
    int m_twoColumnsAbove = 0;
    bool m_twoColumns = false;
    QAction *m_save;
    QPushButton *m_saveButton;
    bool m_pressing = false;
    bool m_submitting = false;
    bool m_touched = false;
    std::optional<QStringList> m_clean;
    bool m_asking = false; // the resend question is open
    ResendGuard m_resend;
};
