/*
 * Builds a module's list screen from its description: title bar, paged list with its card look,
 * command buttons and row actions. The constructor wires everything in one pass, with options and
 * columns first because the list takes them when it is created, and the first page load last.
 * Viewing, editing and adding hand a location to the navigator, while deletion goes through
 * eliminar, which asks, deletes and loads the list again. The row actions' permissions are checked
 * during construction, so they follow the session as it stood then.
 */
#include "ui/frames/module_screens.h"

#include "core/guarded_launch.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/module_screen_parts.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The calls run holding their function, and with it the service, until
// they end: the screen that started them may be gone by then.
QCoro::Task<Json> fetchHeld(std::function<QCoro::Task<Json>(ListRequest)> call, ListRequest request)
{
    // Both parameters are taken by value, so they live in the coroutine's frame; references could
    // dangle once the call suspends.
    co_return co_await call(std::move(request));
}

} // namespace

ModuleListScreen::ModuleListScreen(
    ModuleDescription module, const AuthService *session, Navigator navigator, const QVariant &extra, QWidget *parent)
    : QWidget(parent)
    , m_module(std::make_shared<const ModuleDescription>(std::move(module)))
    , m_nav(std::move(navigator))
{
    // The constructor's module argument has been moved from by now, so everything below reads the
    // description through m.
    const ModuleDescription &m = *m_module;
    setObjectName(m.name + QStringLiteral("List"));
    QVBoxLayout *layout = module_parts::columnOf(this);
    layout->addWidget(new AppBar(m.texts.listTitle, this));

    PagedListView::Options options;
    options.state.form = m.list.form;
    options.state.strictPaging = m.list.strictPaging;
    options.texts.searchHint = m.texts.searchHint;
    options.texts.totalNoun = m.texts.footerNoun.value_or(m.texts.totalNoun);
    options.texts.failurePrefix = m.texts.listFailure;
    options.texts.emptyText = m.texts.emptyText;
    // A module that matches records locally gets the local trigger whatever its own search setting
    // says.
    options.search = m.list.localMatch ? PagedListView::SearchTrigger::Local : m.list.search;
    options.narrowOptions = m.list.narrowOptions;
    // Assigns just the ListBars part of the options; the fields set around it are not touched by
    // this line.
    static_cast<ListBars &>(options) = m.list;
    options.alwaysShowScrollBars = m.list.alwaysShowScrollBars;
    options.tableWhenEmpty = m.list.tableWhenEmpty;
    options.cardActionsMenu = m.list.cardActionsMenu;
    options.cardsAsRows = m.list.body == ModuleListLook::Body::Rows;
    options.previousTip = m.texts.previousTip;
    options.nextTip = m.texts.nextTip;
    QList<JsonColumn> columns = m.columns;
    // The actions column goes last so that the column numbers the module uses for titles, hidden
    // columns and widths stay valid. With four module columns it becomes column 4.
    if (m.list.rowActions) {
        columns.append({ QStringLiteral("Acciones"), nullptr });
        options.actionsColumn = int(columns.size()) - 1;
    }
    // The fetch function captures a copy of the list call and not the screen, so a running request
    // needs nothing from this object.
    m_list = new PagedListView(
        columns, options, [call = m.calls.list](ListRequest request) { return fetchHeld(call, std::move(request)); },
        this);
    // The filter reads the search text from the list's state at each call, so it follows what is
    // typed without being set again.
    if (m.list.localMatch)
        m_list->setLocalFilter(
            [this](const Json &record) { return m_module->list.localMatch(record, m_list->state().search()); });
    m_list->cardDelegate()->setTitleColumn(m.list.cardTitle);
    // The actions column joins the module's own hidden columns here, as its entry has no value for
    // a card to show.
    QList<int> hidden = m.list.cardHidden;
    if (m.list.rowActions)
        hidden.append(options.actionsColumn);
    m_list->cardDelegate()->setHiddenColumns(hidden);
    for (const ModuleCardLine &line : m.list.cardLines)
        m_list->cardDelegate()->setCardLine(line.column, { line.label, line.value });
    if (m.list.cardSubtitle)
        m_list->cardDelegate()->setSubtitle(m.list.cardSubtitle);
    m_list->cardDelegate()->setTitleIconColumn(m.list.cardTitleIcon);
    if (m.list.cardTag)
        m_list->cardDelegate()->setTag(m.list.cardTag);
    if (m.list.cardChips)
        m_list->cardDelegate()->setChips(m.list.cardChips);
    // Auto leaves the view mode untouched. Rows shares the card mode with Cards; the difference
    // was already passed in cardsAsRows when the list was built.
    switch (m.list.body) {
    case ModuleListLook::Body::Auto:
        break;
    case ModuleListLook::Body::Table:
        m_list->setViewMode(PagedListView::ViewMode::Table);
        break;
    case ModuleListLook::Body::Cards:
    case ModuleListLook::Body::Rows:
        m_list->setViewMode(PagedListView::ViewMode::Cards);
        break;
    }

    m_add = standard_actions::make(StandardCommand::Nuevo, this, { session, m.permissions.crear }, m.texts.addText);
    if (!m.texts.addTextNarrow.isEmpty()) {
        // The command's shorter name where the list is narrow, its tooltip (with the key) alike.
        auto *widths = new WidthSwitch(m_list, { options.wideWidth });
        // Swaps the name at the start of the tooltip and keeps the rest. With the text "Agregar
        // cliente" and the tooltip "Agregar cliente (F2)", the narrow name "Agregar" gives
        // "Agregar (F2)". The tooltip must change before the text, because the length to cut is
        // that of the old text.
        const auto name = [this, widths] {
            const QString text = widths->isWide() ? m_module->texts.addText : m_module->texts.addTextNarrow;
            m_add->setToolTip(m_add->toolTip().replace(0, m_add->text().size(), text));
            m_add->setText(text);
        };
        connect(widths, &WidthSwitch::wideChanged, this, name);
        // The signal reports later changes, so the name for the present width is set by hand once.
        name();
    }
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
    // The action exists in any case, but it gets a button only when it is visible and the module
    // has a create call.
    if (m_add->isVisible() && m.calls.create)
        addButton(m_add, QStringLiteral("agregarButton"));
    m_list->filtersPanel()->setRowAtRight(m.list.commandsAtRight);

    QList<RowAction> actions;
    // Adapts a function that takes an id to one that takes a record; a record without a readable
    // id is ignored.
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
    // edited nor deleted: its commands stand greyed rather than doing
    // nothing, or are left out where the list says so.
    const auto onlyWithId = [greyed = m.list.idlessCommandsGreyed](RowAction action) {
        action.offered = [](const Json &record) { return module_frame::idOf(record).has_value(); };
        if (greyed)
            action.notOffered = [text = action.text](const Json &) { return text; };
        return action;
    };
    // The look a command of the rows takes: its tone and its card button.
    const auto dressed = [&m](RowAction action, style_roles::Tone tone, RowAction::CardButton button) {
        if (m.list.actionTones)
            action.tone = tone;
        if (m.list.cardButtons)
            action.cardButton = button;
        return action;
    };
    // Viewing needs a path prefix as well as the permission; the result also decides below which
    // command takes the Open role.
    const bool view
        = m.list.rowActions && !m.paths.viewPrefix.isEmpty() && module_parts::holds(session, m.permissions.ver);
    if (view)
        actions.append(dressed(onlyWithId({ .icon = QStringLiteral("visibility"),
                                   .text = m.texts.viewText,
                                   .run = withId([this, go](qint64 id) { go(m_module->paths.viewPath(id)); }),
                                   .role = RowRole::Open }),
            style_roles::Tone::Info, RowAction::CardButton::Outlined));
    const bool mayEdit = module_parts::holds(session, m.permissions.editar);
    // Without the permission the edit command still appears if the module gives a text for the
    // locked state. It takes the Open role just when the user may edit and there is no view
    // command, so two commands never claim that role.
    if (m.list.rowActions && m.calls.update && (mayEdit || !m.list.editLocked.isEmpty())) {
        RowAction edit = onlyWithId({ .icon = QStringLiteral("edit"),
            .text = m.texts.editText,
            .run = withId([this, go](qint64 id) { go(m_module->paths.editPath(id)); }),
            .role = view || !mayEdit ? RowRole::Other : RowRole::Open });
        // These replace the checks that onlyWithId set, so the command is refused on each row,
        // with or without an id, and gives the locked text.
        if (!mayEdit) {
            edit.offered = [](const Json &) { return false; };
            edit.notOffered = [locked = m.list.editLocked](const Json &) { return locked; };
            edit.greyedOnCards = m.list.editLockedOnCards;
        }
        actions.append(dressed(std::move(edit), style_roles::Tone::Success, RowAction::CardButton::Filled));
    }
    if (m.list.rowActions && m.calls.remove && module_parts::holds(session, m.permissions.eliminar))
        actions.append(dressed(onlyWithId({ .icon = QStringLiteral("delete"),
                                   .text = m.texts.deleteText,
                                   .run =
                                       [this](const Json &record) {
                                           // The question is built from the whole record, so it
                                           // can name more than the id.
                                           if (const auto id = module_frame::idOf(record))
                                               eliminar(*id, questionFor(record));
                                       },
                                   .role = RowRole::Delete }),
            style_roles::Tone::Danger, RowAction::CardButton::Outlined));
    for (const RowAction &action : actions)
        m_actionTexts << action.text;
    m_list->setRowActions(actions);
    QTableView *table = m_list->table();
    // Surplus widths are ignored, and the actions column gets none here. With widths 80, 0, 120,
    // 50 and three columns, columns 0 and 2 are set; a width of zero or less leaves the column as
    // it was.
    for (int column = 0; column < std::min(m.list.widths.size(), m.columns.size()); ++column) {
        if (m.list.widths[column] > 0)
            table->setColumnWidth(column, m.list.widths[column]);
    }
    layout->addWidget(m_list, 1);

    // A record handed over by the create form is given to the list before the first load starts.
    if (const std::optional<Json> created = module_frame::createdOf(extra))
        m_list->showRecord(*created);
    // Back from a page opened over it: the same page again, with what changed there.
    new module_parts::ShownAgain(this, [this] { m_list->reload(); });
    m_list->load(1);
}

QAction *ModuleListScreen::refreshAction() const
{
    return m_list->refreshAction();
}

QString ModuleListScreen::questionFor(const Json &record) const
{
    // A question made for the record takes precedence over the module's fixed text.
    const ModuleTexts &t = m_module->texts;
    return t.confirmFor ? t.confirmFor(record) : t.confirmText;
}

QCoro::Task<void> ModuleListScreen::eliminar(qint64 id)
{
    // Just the id is known here, so a confirmFor function receives a record with no other field
    // and must cope with that.
    return eliminar(id, questionFor(Json { { "id", id } }));
}

QCoro::Task<void> ModuleListScreen::eliminar(qint64 id, const QString &question)
{
    // One deletion at a time: a second press while one is asked or sent does nothing.
    if (m_deleting || !m_module->calls.remove)
        return module_parts::done();
    // Set before the question is asked, so that a second call returns at the check above. The
    // callback at the end clears it whatever the outcome, so a refusal does not block the next
    // attempt.
    m_deleting = true;
    const ModuleTexts &t = m_module->texts;
    DeleteTexts texts;
    texts.question = ConfirmTexts { t.confirmTitle, question, t.deleteText, QStringLiteral("Cancelar"), true };
    texts.deleted = t.deleted;
    texts.refusedPrefix = t.deleteFailure;
    // After a deletion, or one whose outcome is unknown, the list shows what the backend holds.
    // The page to show afterwards is judged by what the page held when asked.
    const int page = m_list->state().page();
    // Steps back when the page held at most the row being deleted. Page 3 with one row leads to
    // page 2; page 3 with five rows stays at 3, and page 1 never steps back.
    const bool stepBack = m_module->list.stepBackWhenEmptied && page > 1 && m_list->state().rows().size() <= 1;
    // The remove call and the id are captured by copy, so the deletion itself does not read the
    // screen.
    QCoro::Task<void> asked = confirmAndDelete(
        this, std::move(texts), [remove = m_module->calls.remove, id] { return remove(id); },
        [this, page, stepBack] { m_list->load(stepBack ? page - 1 : page); });
    return launchGuarded(this, std::move(asked), [this](Outcome<void>) { m_deleting = false; });
}
