/*
 * Implements a module's list, form and detail screens, all driven by a shared ModuleDescription
 * that supplies texts, paths, calls and fields. The list opens the other two through the
 * navigator, and a record created in the form can travel back to it as the navigation's extra
 * value. The form keeps the values it loaded in m_stored beside its widgets, so that choices
 * filled later, or missing from the entries, can still find them. Form and detail show their read
 * through a LoadStateStack, whose retry runs cargar again. List and detail also read again when
 * they reappear after being hidden.
 */
#include "ui/frames/module_screens.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The calls run holding their function, and with it the service, until
// they end: the screen that started them may be gone by then.
QCoro::Task<Json> fetchHeld(std::function<QCoro::Task<Json>(ListRequest)> call, ListRequest request)
{
    // The by-value parameters belong to the coroutine's frame, so the caller may drop its own
    // copies while the call is suspended.
    co_return co_await call(std::move(request));
}

QCoro::Task<Json> readHeld(std::function<QCoro::Task<Json>(qint64)> call, qint64 id)
{
    // The call is awaited before the check, so its own errors pass through unchanged; a reply of
    // another type is turned into a DataError.
    const Json record = co_await call(id);
    if (!record.is_object())
        throw DataError(QStringLiteral("La respuesta no trae el registro"));
    co_return record;
}

// The lookups first, then the record: {"lookups", "record"}. A failure of
// either fails the read, so that the edit form saves nothing.
QCoro::Task<Json> readWithLookups(
    std::function<QCoro::Task<Json>()> lookups, std::function<QCoro::Task<Json>(qint64)> call, qint64 id)
{
    // The two reads run one after the other, so when the lookups fail the record is not requested
    // at all.
    Json read = Json::object();
    read["lookups"] = co_await lookups();
    read["record"] = co_await readHeld(std::move(call), id);
    co_return read;
}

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

QCoro::Task<void> done()
{
    // Gives callers that have nothing to do a finished task to return, so they need not be
    // coroutines themselves.
    co_return;
}

bool holds(const AuthService *session, const QString &permission)
{
    return standard_actions::Gate { session, permission }.allows();
}

// A module screen's column: the app bar over the rest.
QVBoxLayout *columnOf(QWidget *screen)
{
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The scroll area a form or a detail sits in, so that a short window reaches
// all of it; the content no wider than a comfortable line, at the left.
QScrollArea *scrolled(QWidget *content)
{
    // The content takes the width up to 760 pixels and the stretch takes what remains on the
    // right. In a holder 1000 pixels wide, the margins leave 984, so about 224 stay empty. The
    // area has no parent yet; whoever places it in a layout gives it one.
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(8, 8, 8, 8);
    content->setMaximumWidth(760);
    row->addWidget(content, 1);
    row->addStretch(0);
    area->setWidget(holder);
    return area;
}

// The first field the user can type into takes the focus.
void focusFirstField(FormView *form)
{
    // Goes through the fields in the form's own order and passes over those that are disabled or
    // refuse focus. If none qualifies, the focus stays where it was.
    for (const QString &key : form->keys()) {
        QWidget *field = form->field(key);
        if (field && field->isEnabled() && field->focusPolicy() != Qt::NoFocus) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QWidget *makeField(const ModuleField &field, bool edit)
{
    // Creates the input widget for a field, without a parent. A new kind needs a case here, and
    // values and setValues must also be able to read and write its widget.
    switch (field.kind) {
    case ModuleField::Kind::Line: {
        auto *edit = new QLineEdit;
        edit->setInputMethodHints(field.hints);
        return edit;
    }
    case ModuleField::Kind::Text: {
        auto *text = new QPlainTextEdit;
        // Tab moves on to the next field instead of typing a tab character, so the form can be
        // crossed by keyboard.
        text->setTabChangesFocus(true);
        const QFontMetrics metrics(text->font());
        // The height follows the font: four lines with a line spacing of 17 pixels give 4 * 17 +
        // 16 = 84.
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
        // When the choices come from lookups the box starts empty and fillChoices adds the entries
        // later.
        if (!field.options)
            combo->addItems(field.choices);
        // Qt selects the first entry when items are added to an empty box, so the index is set
        // even when nothing should be chosen. For the choices A, B and C, a start choice of B
        // gives 1; one that is not in the list gives -1, no selection.
        combo->setCurrentIndex(field.startChoice.isEmpty() ? -1 : int(field.choices.indexOf(field.startChoice)));
        return combo;
    }
    case ModuleField::Kind::Custom:
        return field.make(edit);
    }
    return nullptr;
}

// Runs `again` each time `page` shows again after a page opened over it was
// closed (not the first time it shows, nor when the window comes back).
class ShownAgain : public QObject {
public:
    // The page is the parent, so the watcher is destroyed with it and callers need not keep the
    // pointer.
    ShownAgain(QWidget *page, std::function<void()> again)
        : QObject(page)
        , m_again(std::move(again))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A hide made by the program sets the flag, and the next show made by the program clears
        // it and runs the callback. On the first show the flag is still false, so nothing runs.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_left = true;
        else if (event->type() == QEvent::Show && !event->spontaneous() && std::exchange(m_left, false))
            m_again();
        // The event is passed on and not consumed, so the page still handles its own show and
        // hide.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_again;
    bool m_left = false;
};

} // namespace

// --- the list ---------------------------------------------------------------

ModuleListScreen::ModuleListScreen(
    ModuleDescription module, const AuthService *session, Navigator navigator, const QVariant &extra, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_nav(std::move(navigator))
{
    // Every later read goes through m, since the argument was moved into m_module. The lambdas
    // that outlive the constructor reach the description through this, not through this local
    // reference.
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + QStringLiteral("List"));
    QVBoxLayout *layout = columnOf(this);
    layout->addWidget(new AppBar(m.texts.listTitle, this));

    PagedListView::Options options;
    options.state.form = m.list.form;
    options.state.strictPaging = m.list.strictPaging;
    options.texts.searchHint = m.texts.searchHint;
    options.texts.totalNoun = m.texts.totalNoun;
    options.texts.failurePrefix = m.texts.listFailure;
    options.texts.emptyText = m.texts.emptyText;
    // A local match function overrides the module's search trigger.
    options.search = m.list.localMatch ? PagedListView::SearchTrigger::Local : m.list.search;
    options.narrowOptions = m.list.narrowOptions;
    QList<JsonColumn> columns = m.columns;
    if (m.list.rowActions) {
        // Appended after the module's columns, so its index is the number of those columns and
        // none of theirs shifts.
        columns.append({ QStringLiteral("Acciones"), nullptr });
        options.actionsColumn = int(columns.size()) - 1;
    }
    // The list gets its own copy of the list call; it does not depend on the screen to fetch a
    // page.
    m_list = new PagedListView(
        columns, options, [call = m.calls.list](ListRequest request) { return fetchHeld(call, std::move(request)); },
        this);
    if (m.list.localMatch)
        m_list->setLocalFilter(
            [this](const Json &record) { return m_module->list.localMatch(record, m_list->state().search()); });
    m_list->cardDelegate()->setTitleColumn(m.list.cardTitle);
    // Works on a copy, because the description is const and the actions column is not part of it.
    QList<int> hidden = m.list.cardHidden;
    if (m.list.rowActions)
        hidden.append(options.actionsColumn);
    m_list->cardDelegate()->setHiddenColumns(hidden);
    for (const ModuleCardLine &line : m.list.cardLines)
        m_list->cardDelegate()->setCardLine(line.column, { line.label, line.value });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, { session, m.permissions.crear }, m.texts.addText);
    // Modules that replace swap the current location, while the others open the form over the
    // list, which then reloads when it reappears.
    connect(m_add, &QAction::triggered, this, [this] {
        if (m_module->replaces)
            m_nav.replace(m_module->paths.create);
        else
            m_nav.open(m_module->paths.create);
    });
    // The commands stand in the filters' row, after the search field.
    const auto addButton = [this](QAction *action, const QString &name) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setDefaultAction(action);
        m_list->filtersPanel()->addOption(button);
    };
    if (m.list.refreshCommand)
        addButton(m_list->refreshAction(), QStringLiteral("actualizarButton"));
    // A module without a create call gets no button, even if the user holds the permission.
    if (m_add->isVisible() && m.calls.create)
        addButton(m_add, QStringLiteral("agregarButton"));

    QList<RowAction> actions;
    // Checks the id again when the command runs and does nothing without one, so run never
    // receives an empty id.
    const auto withId = [](std::function<void(qint64)> run) {
        return [run = std::move(run)](const Json &record) {
            if (const auto id = module_frame::idOf(record))
                run(*id);
        };
    };
    const auto go = [this](const QString &location) {
        if (m_module->replaces)
            m_nav.replace(location);
        else
            m_nav.open(location);
    };
    // A row whose id does not read as a whole number can be neither opened,
    // edited nor deleted: its commands stand greyed rather than doing nothing.
    const auto onlyWithId = [](RowAction action) {
        // The text is copied into the second function, because the action is returned by value and
        // its local copy goes away.
        action.offered = [](const Json &record) { return module_frame::idOf(record).has_value(); };
        action.notOffered = [text = action.text](const Json &) { return text; };
        return action;
    };
    const bool view = m.list.rowActions && !m.paths.viewPrefix.isEmpty() && holds(session, m.permissions.ver);
    if (view)
        actions.append(onlyWithId({ .icon = QStringLiteral("visibility"),
            .text = m.texts.viewText,
            .run = withId([this, go](qint64 id) { go(m_module->paths.viewPath(id)); }),
            .role = RowRole::Open }));
    const bool mayEdit = holds(session, m.permissions.editar);
    // Editing needs an update call, and then either the permission or a text for the locked state.
    // With neither, the command is left out.
    if (m.list.rowActions && m.calls.update && (mayEdit || !m.list.editLocked.isEmpty())) {
        RowAction edit = onlyWithId({ .icon = QStringLiteral("edit"),
            .text = m.texts.editText,
            .run = withId([this, go](qint64 id) { go(m_module->paths.editPath(id)); }),
            .role = view || !mayEdit ? RowRole::Other : RowRole::Open });
        if (!mayEdit) {
            // This overrides the id check from onlyWithId: without the permission no row offers
            // editing, and the locked text stands in its place.
            edit.offered = [](const Json &) { return false; };
            edit.notOffered = [locked = m.list.editLocked](const Json &) { return locked; };
        }
        actions.append(std::move(edit));
    }
    if (m.list.rowActions && m.calls.remove && holds(session, m.permissions.eliminar))
        actions.append(onlyWithId({ .icon = QStringLiteral("delete"),
            .text = m.texts.deleteText,
            .run =
                [this](const Json &record) {
                    if (const auto id = module_frame::idOf(record))
                        eliminar(*id, questionFor(record));
                },
            .role = RowRole::Delete }));
    // Keeps the texts in the same order as the actions given to the list.
    for (const RowAction &action : actions)
        m_actionTexts << action.text;
    m_list->setRowActions(actions);
    QTableView *table = m_list->table();
    // The smaller of the two counts is the limit, so a short list of widths leaves the later
    // columns alone and a long one is cut off. A width of 0 means the column keeps its default.
    for (int column = 0; column < std::min(m.list.widths.size(), m.columns.size()); ++column) {
        if (m.list.widths[column] > 0)
            table->setColumnWidth(column, m.list.widths[column]);
    }
    layout->addWidget(m_list, 1);

    if (const std::optional<Json> created = module_frame::createdOf(extra))
        m_list->showRecord(*created);
    // Back from a page opened over it: the same page again, with what changed there.
    new ShownAgain(this, [this] { m_list->reload(); });
    // Comes last, when filter, cards and row actions are already in place for the first page.
    m_list->load(1);
}

QAction *ModuleListScreen::refreshAction() const
{
    return m_list->refreshAction();
}

QString ModuleListScreen::questionFor(const Json &record) const
{
    const ModuleTexts &t = m_module->texts;
    return t.confirmFor ? t.confirmFor(record) : t.confirmText;
}

QCoro::Task<void> ModuleListScreen::eliminar(qint64 id)
{
    // Builds a record holding nothing but the id, so a question made from other fields has to
    // allow for their absence.
    return eliminar(id, questionFor(Json { { "id", id } }));
}

QCoro::Task<void> ModuleListScreen::eliminar(qint64 id, const QString &question)
{
    // One deletion at a time: a second press while one is asked or sent does nothing.
    if (m_deleting || !m_module->calls.remove)
        return done();
    // From here until the callback of launchGuarded runs, further calls return a finished task at
    // the check above.
    m_deleting = true;
    const ModuleTexts &t = m_module->texts;
    DeleteTexts texts;
    texts.question = ConfirmTexts { t.confirmTitle, question, t.deleteText, QStringLiteral("Cancelar"), true };
    texts.deleted = t.deleted;
    texts.refusedPrefix = t.deleteFailure;
    // After a deletion, or one whose outcome is unknown, the list shows what the backend holds.
    // The page to show afterwards is judged by what the page held when asked.
    const int page = m_list->state().page();
    // Rows and page are read now because the list may change while the user is deciding. On page 2
    // with one row the result is true and page 1 is loaded afterwards; on page 1 it is always
    // false.
    const bool stepBack = m_module->list.stepBackWhenEmptied && page > 1 && m_list->state().rows().size() <= 1;
    QCoro::Task<void> asked = confirmAndDelete(
        this, std::move(texts), [remove = m_module->calls.remove, id] { return remove(id); },
        [this, page, stepBack] { m_list->load(stepBack ? page - 1 : page); });
    return launchGuarded(this, std::move(asked), [this](Outcome<void>) { m_deleting = false; });
}

// --- the form ---------------------------------------------------------------

ModuleFormScreen::ModuleFormScreen(
    ModuleDescription module, std::optional<qint64> id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    // An id makes this an edit form and its absence a create form; title, fields, buttons and
    // loading all follow from that.
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + (isEdit() ? QStringLiteral("Edit") : QStringLiteral("Create")));
    QVBoxLayout *layout = columnOf(this);
    m_bar = new AppBar(isEdit() ? m.texts.editTitle : m.texts.createTitle, this);
    m_bar->setBackAction([this] { leave(); });
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    m_form = new FormView(nullptr, isEdit() ? m.texts.updateText : m.texts.saveText);
    m_form->setWriteWords({ m.texts.savedMaybe, QStringLiteral("la lista de ") + m.texts.totalNoun });
    for (const ModuleField &field : m.fields) {
        // An edit-only field gets no widget in a create form, which is why the other methods skip
        // keys without one.
        if (field.editOnly && !isEdit())
            continue;
        m_form->addField(field.key, field.label, makeField(field, isEdit()));
    }
    m_leave = new QPushButton(m.texts.leaveText);
    m_leave->setObjectName(QStringLiteral("leaveButton"));
    connect(m_leave, &QPushButton::clicked, this, [this] { leave(); });
    m_form->addButton(m_leave);
    m_form->setButtonsCentred(m.form.buttonsCentred);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    m_stack->setContent(scrolled(m_form));
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);

    // In edit mode cargar reads lookups and record together and shows the content itself, so the
    // steps below are for a new record.
    if (isEdit()) {
        cargar();
        return;
    }
    m_stack->showContent();
    if (m.calls.lookups) {
        // The form is usable at once; the choices fill when the lookups come.
        m_lookups.run(lookupsHeld(m.calls.lookups), [this](Outcome<Json> outcome) {
            // A failure leaves the form open with its choices unfilled and is told in a toast.
            if (!outcome.ok())
                return failure_report::toastPrefixed(this, m_module->texts.lookupFailure, outcome.error());
            // Filling the boxes can alter the form by itself. The state is noted first, so that an
            // untouched form stays clean while anything the user has already typed still counts as
            // a change.
            const bool clean = !m_form->hasChanges();
            fillChoices(outcome.get());
            if (clean)
                m_form->markClean();
        });
    }
}

void ModuleFormScreen::fillChoices(const Json &lookups)
{
    // A field with its own fill function handles its widget entirely. Otherwise just combo boxes
    // with an options function are rebuilt; fixed choices stay as they are.
    for (const ModuleField &spec : m_module->fields) {
        if (spec.fill) {
            if (QWidget *widget = m_form->field(spec.key))
                spec.fill(widget, lookups);
            continue;
        }
        auto *combo = qobject_cast<QComboBox *>(m_form->field(spec.key));
        if (!combo || !spec.options)
            continue;
        // Clearing the box loses the selection, so it is remembered first: the entry now chosen,
        // or else the stored value, which may have had no entry until now.
        const QVariant chosen = combo->currentIndex() >= 0 ? combo->currentData() : m_stored.value(spec.key);
        // Blocks the box's signals during the rebuild, so listeners do not see the passing
        // selections that clearing and adding cause.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const ModuleChoice &choice : spec.options(lookups))
            combo->addItem(choice.label, choice.value);
        // The value is searched as a string among the entries' data. If it is not found, the box
        // shows no selection.
        combo->setCurrentIndex(chosen.isNull() ? -1 : combo->findData(chosen.toString()));
        // The first entry is taken by default just in a create form and when nothing had been
        // chosen. A choice that has disappeared from the new entries leaves the box empty, so that
        // no other value silently takes its place.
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
        m_focused = true;
        // Runs once control returns to the event loop, after this show has been handled. With the
        // form as context object, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, m_form, [form = m_form] { focusFirstField(form); });
    }
}

QWidget *ModuleFormScreen::field(const QString &key) const
{
    return m_form->field(key);
}

ModuleValues ModuleFormScreen::values() const
{
    // Reads each widget by its type; a custom one falls back to Qt's user property, and a field
    // without a widget is left out. For a combo box without a selection, the stored value is
    // returned if the field asks for that, otherwise an empty value. With a selection, lookup
    // choices give their data and fixed choices their text.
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
    // The whole set is kept, including values no widget can show; values and fillChoices fall back
    // on it.
    m_stored = values;
    for (const ModuleField &spec : m_module->fields) {
        QWidget *widget = m_form->field(spec.key);
        // A key missing from the values leaves its widget untouched instead of clearing it.
        if (!widget || !values.has(spec.key))
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(values.raw(spec.key));
        else if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            text->setPlainText(values.raw(spec.key));
        else if (auto *box = qobject_cast<QCheckBox *>(widget))
            box->setChecked(values.flag(spec.key));
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // Lookup entries are found by their data, fixed ones by position in the choices, which
            // matches the order in which makeField added them. For Alta, Media, Baja, the value
            // Media gives index 1; a missing or unknown value gives -1.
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
    // A new record has nothing to read, so the loading state and the disabled save below are
    // skipped.
    if (!isEdit())
        return done();
    // Until the record is read the form is not shown and cannot be saved: an
    // empty form must never be sent over the stored record.
    m_stack->showLoading();
    m_form->saveAction()->setEnabled(false);
    const ModuleCalls &calls = m_module->calls;
    const bool withLookups = bool(calls.lookups);
    // With lookups the result is an object with two parts, without them it is the record itself;
    // the callback uses withLookups to tell them apart.
    QCoro::Task<Json> read
        = withLookups ? readWithLookups(calls.lookups, calls.read, *m_id) : readHeld(calls.read, *m_id);
    return m_loader.run(std::move(read), [this, withLookups](Outcome<Json> outcome) {
        // On failure the save action stays disabled and the form hidden. The retry runs cargar
        // again and can still bring both back.
        if (!outcome.ok()) {
            const QString message = failure_report::prefixed(m_module->texts.loadFailure, outcome.error());
            ToastService::show(this, message, ToastKind::Error);
            m_stack->showFailed(message);
            return;
        }
        const Json &record = withLookups ? outcome.get()["record"] : outcome.get();
        // The entries must exist before the values are set, because setValues looks the chosen
        // value up among them.
        if (withLookups)
            fillChoices(outcome.get()["lookups"]);
        setValues(module_frame::valuesOf(record, m_module->fields, true));
        // Setting the values is not an edit by the user, so the loaded state becomes the one later
        // changes are measured against.
        m_form->markClean();
        m_form->saveAction()->setEnabled(true);
        m_stack->showContent();
        // If the page is hidden when the read ends, m_focused is left alone and showEvent places
        // the focus later.
        if (isVisible()) {
            m_focused = true;
            focusFirstField(m_form);
        }
    });
}

void ModuleFormScreen::guardar()
{
    // Stops a save while the record is loading or after its read failed, and also a second one
    // while busyWhileSaving has the stack showing its loading state.
    if (m_stack->state() != LoadStateStack::State::Content)
        return;
    // Taken once, so the values that pass the checks are the same ones that are sent.
    const ModuleValues state = values();
    FieldErrors errors;
    for (const ModuleField &field : m_module->fields) {
        // A field that was not built has no value to check; its rules would otherwise judge
        // something the user cannot fill in.
        if (!m_form->field(field.key))
            continue;
        const QString message = validators::firstError(state.raw(field.key), field.checks);
        if (!message.isEmpty())
            errors.append({ field.key, message });
    }
    // Called even when the list is empty, and whatever non-empty result it returns ends the save.
    if (!m_form->validate(errors).isEmpty())
        return;
    // The module's check across fields runs after the single fields have passed, and its message
    // appears as a toast because it belongs to no one field.
    if (m_module->check) {
        if (const QString message = m_module->check(state); !message.isEmpty())
            return ToastService::show(this, message, ToastKind::Error);
    }
    const bool edit = isEdit();
    const ModuleCalls &calls = m_module->calls;
    QCoro::Task<Json> write = edit ? updateHeld(calls.update, *m_id, state) : createHeld(calls.create, state);
    // Just an update can hide the form while it is being saved; a create keeps it in view.
    const bool busy = edit && m_module->form.busyWhileSaving;
    if (busy)
        m_stack->showLoading();
    m_form->submit(std::move(write), [this, edit, busy](Outcome<Json> outcome) {
        // Done before the outcome is examined, so a failed save also brings the form back with
        // what was typed.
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
        // Going back passes no value. When the location is replaced, a newly created record goes
        // along as the extra, which the list's constructor reads with createdOf; after an edit, or
        // if the reply holds no usable record, the extra is empty.
        if (!m_module->replaces)
            return m_nav.back(list);
        const std::optional<Json> created = edit ? std::nullopt : module_frame::createdRecord(outcome.get());
        m_nav.replace(list, created ? module_frame::createdExtra(*created) : QVariant());
    });
}

void ModuleFormScreen::leave()
{
    // Shared by the app bar's back action and the leave button, so both end at the module's list.
    if (m_module->replaces)
        m_nav.replace(m_module->paths.list);
    else
        m_nav.back(m_module->paths.list);
}

// --- the detail -------------------------------------------------------------

ModuleDetailScreen::ModuleDetailScreen(
    ModuleDescription module, const AuthService *session, qint64 id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + QStringLiteral("Detail"));
    QVBoxLayout *layout = columnOf(this);
    m_bar = new AppBar(m.texts.detailTitle, this);
    // Copied into both the bar's back action and the optional button at the bottom, so the two
    // behave alike.
    const auto leave = [this] {
        if (m_module->replaces)
            m_nav.replace(m_module->paths.list);
        else
            m_nav.back(m_module->paths.list);
    };
    m_bar->setBackAction(leave);
    // Without the module's setting, its update call and the permission, m_edit is not created, so
    // cargar tests it before use.
    if (m.detail.editCommand && m.calls.update && holds(session, m.permissions.editar)) {
        m_edit = m_bar->addCommand(QStringLiteral("edit"), m.texts.editText, QStringLiteral("editar"));
        // Hidden until a record with a readable id has been loaded, as there is no edit path
        // before that.
        m_edit->setVisible(false);
        connect(m_edit, &QAction::triggered, this, [this] {
            if (!m_editId)
                return;
            if (m_module->replaces)
                m_nav.replace(m_module->paths.editPath(*m_editId));
            else
                m_nav.open(m_module->paths.editPath(*m_editId));
        });
    }
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("detailHeading"));
    style_roles::apply(m_heading, StyleRole::Heading);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_heading->setVisible(bool(m.detail.heading));
    column->addWidget(m_heading);
    m_card = new DetailCard;
    // The rows say "-" themselves where a module wants it.
    m_card->setMissingText(QString());
    column->addWidget(m_card);
    // The two labels exist just for modules with a note; cargar makes the same test before
    // touching them.
    if (m.detail.note) {
        m_noteTitle = new QLabel(m.detail.note->title);
        m_noteTitle->setObjectName(QStringLiteral("noteTitle"));
        style_roles::apply(m_noteTitle, StyleRole::Strong);
        m_note = new QLabel;
        m_note->setObjectName(QStringLiteral("noteText"));
        m_note->setWordWrap(true);
        m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_noteTitle);
        column->addWidget(m_note);
    }
    if (m.detail.below) {
        // An empty layout reserves the place; cargar puts a new part into it for each record read.
        m_below = new QVBoxLayout;
        m_below->setContentsMargins(0, 8, 0, 0);
        column->addLayout(m_below);
    }
    if (m.detail.backButton) {
        auto *volver = new QPushButton(QStringLiteral("Volver"));
        volver->setObjectName(QStringLiteral("volverButton"));
        connect(volver, &QPushButton::clicked, this, leave);
        column->addWidget(volver, 0, Qt::AlignRight);
    }
    column->addStretch();
    m_stack->setContent(scrolled(content));
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    // Back from its edit form: read again what may have changed.
    new ShownAgain(this, [this] { cargar(); });
    cargar();
}

QCoro::Task<void> ModuleDetailScreen::cargar()
{
    m_stack->showLoading();
    // The screen runs this when built, on retry and when it reappears, so the callback has to
    // replace earlier content rather than add to it.
    return m_loader.run(readHeld(m_module->calls.read, m_id), [this](Outcome<Json> outcome) {
        const ModuleTexts &t = m_module->texts;
        if (!outcome.ok()) {
            // A module without this text gets no toast, just the failed state shown below.
            if (!t.detailFailure.isEmpty())
                failure_report::toastPrefixed(this, t.detailFailure, outcome.error());
            // A failed read also withdraws the edit command that an earlier successful one had
            // shown.
            if (m_edit)
                m_edit->setVisible(false);
            return m_stack->showFailed(t.notFound);
        }
        const Json &record = outcome.get();
        if (m_module->detail.heading)
            m_heading->setText(m_module->detail.heading(record));
        // Rows are appended below, so without clearing, each new read would repeat them.
        m_card->clear();
        for (const ModuleDetailRow &row : m_module->detail.rows)
            m_card->addRow(row.label, row.value(record));
        if (const std::optional<ModuleDetailNote> &note = m_module->detail.note) {
            const QString text = note->value(record);
            m_note->setText(text);
            // With whenEmpty the title stays above an empty note; otherwise title and text
            // disappear together.
            m_noteTitle->setVisible(note->whenEmpty || !text.isEmpty());
            m_note->setVisible(!text.isEmpty());
        }
        if (m_below) {
            // The old part is deleted and the pointer reset before the new one is made, so the
            // pointer never refers to a deleted widget. Deleting a widget also takes it out of its
            // layout.
            delete std::exchange(m_belowPart, nullptr);
            m_belowPart = m_module->detail.below(record);
            m_below->addWidget(m_belowPart);
        }
        // The edit path uses the id found in the record, not the one the screen was opened with,
        // so a record without a readable id keeps the command hidden.
        m_editId = module_frame::idOf(record);
        if (m_edit)
            m_edit->setVisible(m_editId.has_value());
        m_stack->showContent();
    });
}
