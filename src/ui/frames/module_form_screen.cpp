/*
 * Runs the create form and the edit form of a described module with one class; whether an id was
 * given decides which. Widgets are made from the field descriptions, and values() and setValues()
 * carry data between them and the keyed values the service calls take. An edit form goes through
 * cargar() first, while a create form is usable at once and has its choices filled later.
 * guardar() checks, sends and then leaves for the list. m_stored keeps the last record's values,
 * so that a choice without a matching entry is not lost.
 */
#include "ui/frames/module_screens.h"

#include "data/write_outcome.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/module_screen_parts.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// The lookups first, then the record: {"lookups", "record"}. A failure of
// either fails the read, so that the edit form saves nothing.
QCoro::Task<Json> readWithLookups(
    std::function<QCoro::Task<Json>()> lookups, std::function<QCoro::Task<Json>(qint64)> call, qint64 id)
{
    // The two reads run one after the other, so when the lookups fail the record is not requested.
    // The callables are taken by value and live in the coroutine's frame, which keeps them valid
    // while it is suspended.
    Json read = Json::object();
    read["lookups"] = co_await lookups();
    read["record"] = co_await module_parts::readHeld(std::move(call), id);
    co_return read;
}

// A coroutine lambda reaches its captures through the function object, so that object must outlive
// the call. Taking it by value and awaiting here, rather than returning the inner task, keeps it
// in this frame until the reply comes. createHeld() and updateHeld() work the same way.
QCoro::Task<Json> lookupsHeld(std::function<QCoro::Task<Json>()> lookups)
{
    co_return co_await lookups();
}

QCoro::Task<Json> createHeld(std::function<QCoro::Task<Json>(ModuleValues)> call, ModuleValues values)
{
    co_return co_await call(std::move(values));
}

QCoro::Task<Json> updateHeld(
    std::function<QCoro::Task<Json>(qint64, ModuleValues)> call, qint64 id, ModuleValues values)
{
    co_return co_await call(id, std::move(values));
}

QWidget *makeField(const ModuleField &field, bool edit)
{
    switch (field.kind) {
    case ModuleField::Kind::Line: {
        auto *edit = new QLineEdit;
        edit->setInputMethodHints(field.hints);
        return edit;
    }
    case ModuleField::Kind::Text: {
        auto *text = new QPlainTextEdit;
        // Tab moves on to the next field instead of typing a tab character.
        text->setTabChangesFocus(true);
        const QFontMetrics metrics(text->font());
        // Room for the asked number of lines plus 16 pixels: 3 lines at a spacing of 15 give 3 *
        // 15 + 16 = 61.
        text->setFixedHeight(field.lines * metrics.lineSpacing() + 16);
        return text;
    }
    case ModuleField::Kind::Check: {
        auto *box = new QCheckBox(field.checkText);
        box->setChecked(field.checkedAtStart);
        return box;
    }
    case ModuleField::Kind::Choice: {
        auto *combo = new QComboBox;
        // A choice with `options` starts without entries; fillChoices() adds them when the lookups
        // are there.
        if (!field.options)
            combo->addItems(field.choices);
        // With choices "A" and "B", a start of "B" gives index 1. An empty start, or one that is
        // not in the list, gives -1, which is nothing chosen.
        combo->setCurrentIndex(field.startChoice.isEmpty() ? -1 : int(field.choices.indexOf(field.startChoice)));
        return combo;
    }
    case ModuleField::Kind::Custom:
        return field.make(edit);
    }
    return nullptr;
}

} // namespace

ModuleFormScreen::ModuleFormScreen(
    ModuleDescription module, std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + (isEdit() ? QStringLiteral("Edit") : QStringLiteral("Create")));
    QVBoxLayout *layout = module_parts::columnOf(this);
    m_bar = new AppBar(isEdit() ? m.texts.editTitle : m.texts.createTitle, this);
    m_bar->setBackAction([this] { leave(); });
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    m_form = new FormView(nullptr, isEdit() ? m.texts.updateText : m.texts.saveText);
    m_form->setWriteWords({ m.texts.savedMaybe, QStringLiteral("la lista de ") + m.texts.totalNoun });
    for (const ModuleField &field : m.fields) {
        // The create form has no widget for these fields, which is why the loops further down test
        // field() for null before using it.
        if (field.editOnly && !isEdit())
            continue;
        m_form->addField(field.key, field.label, makeField(field, isEdit()));
    }
    m_leave = new QPushButton(m.texts.leaveText);
    m_leave->setObjectName(QStringLiteral("leaveButton"));
    connect(m_leave, &QPushButton::clicked, this, [this] { leave(); });
    m_form->addButton(m_leave);
    m_form->setButtonsCentred(m.form.buttonsCentred);
    m_form->setTwoColumnsAbove(m.form.twoColumnsAbove);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    m_stack->setContent(module_parts::scrolled(m_form));
    // A form that may stand in two columns takes the page's width.
    if (m.form.twoColumnsAbove > 0)
        m_form->setMaximumWidth(QWIDGETSIZE_MAX);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);

    if (isEdit()) {
        cargar();
        return;
    }
    m_stack->showContent();
    if (m.calls.lookups) {
        // The form is usable at once; the choices fill when the lookups come.
        m_lookups.run(lookupsHeld(m.calls.lookups), [this](Outcome<Json> outcome) {
            if (!outcome.ok())
                return failure_report::toastPrefixed(this, m_module->texts.lookupFailure, outcome.error());
            // Taken before the choices are filled, since filling may select a first entry, which
            // is no change of the user's. If something was already typed, the form is left as
            // changed, so that leaving still asks.
            const bool clean = !m_form->hasChanges();
            fillChoices(outcome.get());
            if (clean)
                m_form->markClean();
        });
    }
}

void ModuleFormScreen::fillChoices(const Json &lookups)
{
    for (const ModuleField &spec : m_module->fields) {
        // A field with its own `fill` looks after its entries itself and skips the drop-down
        // handling below.
        if (spec.fill) {
            if (QWidget *widget = m_form->field(spec.key))
                spec.fill(widget, lookups);
            continue;
        }
        auto *combo = qobject_cast<QComboBox *>(m_form->field(spec.key));
        if (!combo || !spec.options)
            continue;
        // Read before clear() drops the selection. What is selected now wins over the stored
        // value, so a choice made before the lookups came survives the refill.
        const QVariant chosen = combo->currentIndex() >= 0 ? combo->currentData() : m_stored.value(spec.key);
        // Emptying and refilling moves the current index several times; listeners to the drop-down
        // hear none of it.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const ModuleChoice &choice : spec.options(lookups))
            combo->addItem(choice.label, choice.value);
        // Entries are matched by their data, not their label. A chosen "7" that is no longer
        // offered gives -1, and as `chosen` is not null the first entry does not take its place
        // below.
        combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findData(chosen.toString()));
        if (combo->currentIndex() < 0 && chosen.isNull() && spec.firstByDefault && !isEdit() && combo->count() > 0)
            combo->setCurrentIndex(0);
    }
}

void ModuleFormScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the first field (once shown: a page is built
    // before it has a window to take the focus in).
    if (!m_focused && m_stack->state() == LoadStateStack::State::Content) {
        // Show events come again whenever the page returns; the flag keeps the focus from jumping
        // back to the first field each time. An edit form still loading is skipped here and gets
        // its focus from cargar().
        m_focused = true;
        // Runs from the event loop, after this show event was handled. With m_form as context, the
        // call is dropped if the form is deleted before then.
        QTimer::singleShot(0, m_form, [form = m_form] { form->focusFirstField(); });
    }
}

QWidget *ModuleFormScreen::field(const QString &key) const
{
    return m_form->field(key);
}

ModuleValues ModuleFormScreen::values() const
{
    // The widget's class decides how it is read, not the field's kind: a custom field whose widget
    // is a QLineEdit is read as one, and only other classes go through their user property. Fields
    // without a widget leave no key in the result.
    ModuleValues values;
    for (const ModuleField &spec : m_module->fields) {
        QWidget *widget = m_form->field(spec.key);
        if (!widget)
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            values.set(spec.key, edit->text());
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            values.set(spec.key, text->toPlainText());
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            values.set(spec.key, box->isChecked());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            // A stored value none of the entries carries goes back as it came.
            values.set(spec.key,
                combo->currentIndex() < 0 ? (spec.keepsStored ? m_stored.value(spec.key) : QVariant())
                    : spec.options        ? combo->currentData()
                                          : QVariant(combo->currentText()));
        else if (const QMetaProperty user = widget->metaObject()->userProperty(); user.isValid())
            values.set(spec.key, user.read(widget));
    }
    return values;
}

void ModuleFormScreen::setValues(const ModuleValues &values)
{
    // Kept whole, including values no widget can show: values() sends a stored choice back from
    // here when the drop-down stands at -1, and fillChoices() looks here for what to select.
    m_stored = values;
    for (const ModuleField &spec : m_module->fields) {
        QWidget *widget = m_form->field(spec.key);
        // A key missing from the values leaves its widget as it is, rather than emptying it.
        if (!widget || !values.has(spec.key))
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(values.raw(spec.key));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            text->setPlainText(values.raw(spec.key));
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(values.flag(spec.key));
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // Lookup entries carry their value as data and are found by it; fixed entries stand in
            // the order of `choices`, so the position there is the index. No match gives -1 in
            // both cases.
            const std::optional<QString> choice = values.choice(spec.key);
            if (spec.options)
                combo->setCurrentIndex(choice ? combo->findData(*choice) : -1);
            else
                combo->setCurrentIndex(choice ? int(spec.choices.indexOf(*choice)) : -1);
        } else if (const QMetaProperty user = widget->metaObject()->userProperty(); user.isValid())
            user.write(widget, values.value(spec.key));
    }
}

QCoro::Task<void> ModuleFormScreen::cargar()
{
    // A create form has no record to read, so it gets a finished task and stays as it is.
    if (!isEdit())
        return module_parts::done();
    // Until the record is read the form is not shown and cannot be saved: an
    // empty form must never be sent over the stored record.
    m_stack->showLoading();
    m_form->saveAction()->setEnabled(false);
    const ModuleCalls &calls = m_module->calls;
    const bool withLookups = bool(calls.lookups);
    QCoro::Task<Json> read
        = withLookups ? readWithLookups(calls.lookups, calls.read, *m_id) : module_parts::readHeld(calls.read, *m_id);
    return m_loader.run(std::move(read), [this, withLookups](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            const QString message = failure_report::prefixed(m_module->texts.loadFailure, outcome.error());
            ToastService::show(this, message, ToastKind::Error);
            m_stack->showFailed(message);
            return;
        }
        const Json &record = withLookups ? outcome.get()["record"] : outcome.get();
        // The entries must be in place before setValues(), which searches them: the other way
        // round, a stored "7" would find nothing and the drop-down would stand empty.
        if (withLookups)
            fillChoices(outcome.get()["lookups"]);
        setValues(module_frame::valuesOf(record, m_module->fields, true));
        // Setting the values counts as editing to the form, so the loaded record is made the state
        // that later changes are measured against.
        m_form->markClean();
        m_form->saveAction()->setEnabled(true);
        m_stack->showContent();
        // If the page was shown while it was loading, its show event has passed without setting
        // the focus, so it is set here. If it is still hidden, m_focused stays false and
        // showEvent() does it.
        if (isVisible()) {
            m_focused = true;
            m_form->focusFirstField();
        }
    });
}

void ModuleFormScreen::guardar()
{
    // Nothing is sent while the record is loading, after its read failed, or while a save with the
    // busy page is running.
    if (m_stack->state() != LoadStateStack::State::Content)
        return;
    // One snapshot is both checked and sent, so what goes out is what passed the checks.
    const ModuleValues state = values();
    FieldErrors errors;
    for (const ModuleField &field : m_module->fields) {
        if (!m_form->field(field.key))
            continue;
        // Checks see the text as typed, untrimmed, and each field reports only its first failing
        // one. Fields without a widget were skipped, as the user could not correct them.
        const QString message = validators::firstError(state.raw(field.key), field.checks);
        if (!message.isEmpty())
            errors.append({ field.key, message });
    }
    if (!m_form->validate(errors).isEmpty())
        return;
    if (m_module->check) {
        // Runs only once each field has passed, so it can compare fields with one another. The
        // toast shows in either case; the message under a field is added when checkField names one
        // that this form has.
        if (const QString message = m_module->check(state); !message.isEmpty()) {
            if (!m_module->checkField.isEmpty() && m_form->field(m_module->checkField))
                m_form->showErrors({ { m_module->checkField, message } });
            return ToastService::show(this, message, ToastKind::Error);
        }
    }
    const bool edit = isEdit();
    const ModuleCalls &calls = m_module->calls;
    // A QCoro task starts running when its coroutine is called, not when it is awaited, so the
    // request begins here and every check has to stand above this line.
    QCoro::Task<Json> write = edit ? updateHeld(calls.update, *m_id, state) : createHeld(calls.create, state);
    const bool busy = edit && m_module->form.busyWhileSaving;
    if (busy)
        m_stack->showLoading();
    m_form->submit(std::move(write), [this, edit, busy](Outcome<Json> outcome) {
        // The form comes back before the outcome is looked at, so that after a refusal the typed
        // values are there to correct and send again.
        if (busy)
            m_stack->showContent();
        const ModuleTexts &t = m_module->texts;
        if (!outcome.ok()) {
            // An unknown outcome is told by the form; a refusal in the backend's words.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    (edit ? t.updateFailure : t.createFailure)
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                    ToastKind::Error);
            return;
        }
        const bool success = edit ? m_module->form.updatedAsSuccess : m_module->form.createdAsSuccess;
        ToastService::show(this, edit ? t.updated : t.created, success ? ToastKind::Success : ToastKind::Plain);
        // Saved: leaving asks nothing now.
        m_form->markClean();
        const QString &list = m_module->paths.list;
        // Going back returns to a list that was kept. A replaced list opens afresh, so after a
        // create it is handed the new record, when the reply carries one; after an edit it gets an
        // empty extra.
        if (!m_module->replaces)
            return m_nav.back(list);
        const std::optional<Json> created = edit ? std::nullopt : module_frame::createdRecord(outcome.get());
        m_nav.replace(list, created ? module_frame::createdExtra(*created) : QVariant());
    });
}

void ModuleFormScreen::leave()
{
    if (m_module->replaces)
        m_nav.replace(m_module->paths.list);
    else
        m_nav.back(m_module->paths.list);
}
