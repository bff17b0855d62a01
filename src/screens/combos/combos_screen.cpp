/*
 * Builds the combo list screen and runs its deletions. The constructor hands PagedListView the
 * columns, the card lines, a loader, a local filter and the row actions, then starts the first
 * load; the cell texts come from the combos functions, worked out from the record each time they
 * are asked for. Adding and editing only navigate to another route. Deleting goes through
 * eliminar(), which asks, sends the request, shows the result and reloads, with m_deleting keeping
 * a second deletion out until the first has ended.
 */
#include "screens/combos/combos_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/combos/combos_list_state.h"
#include "services/combos_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/module_frame.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString money(double amount)
{
    return QStringLiteral("L ") + Formatters::formatMoney(amount);
}

// One of the names is enough, which lets a right on products stand in for the one on combos.
// Without a session nothing is granted.
bool holdsAny(const AuthService *session, std::initializer_list<const char *> names)
{
    if (!session)
        return false;
    for (const char *name : names) {
        if (session->hasPermission(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

// Reads "is_active" by the same rule as combos::statusText(), so the colour and the word in the
// cell cannot disagree.
CellLook statusLook(const Json &combo)
{
    const bool active = combos::listFlag(valueAt(combo, "is_active"));
    return { style_roles::color(active ? style_roles::Tone::Success : style_roles::Tone::Warning), true };
}

// Every combo in one request: the list has no pages and searches on screen.
QCoro::Task<Json> listarTodos(std::shared_ptr<CombosService> service)
{
    // The service arrives by value, so the coroutine's own frame keeps it alive until the reply is
    // in, whatever becomes of the lambda that started it.
    co_return co_await service->listarCombos();
}

// Asks, then deletes; the reply's "message" (none when it has none) comes back.
QCoro::Task<std::optional<QString>> askAndDelete(
    QWidget *parent, std::shared_ptr<CombosService> service, qint64 id, QString name)
{
    // A named question: a temporary inside the co_await is not kept alive by every compiler.
    ConfirmTexts question { QStringLiteral("Confirmar eliminación"),
        QStringLiteral("¿Seguro que deseas eliminar o desactivar \"") + name + QStringLiteral("\"?"),
        QStringLiteral("Continuar"), QStringLiteral("Cancelar"), true };
    const bool yes = co_await confirm(parent, std::move(question));
    // An empty result means just one thing, that the user did not confirm. The caller relies on
    // this to stay silent, so a reply without a message must still give a text, "Combo eliminado".
    if (!yes)
        co_return std::nullopt;
    const Json reply = co_await service->eliminarCombo(id);
    const Json &message = valueAt(reply, "message");
    co_return message.is_null() ? QStringLiteral("Combo eliminado") : readString(message);
}

} // namespace

CombosScreen::CombosScreen(
    std::shared_ptr<CombosService> service, const AuthService *session, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
{
    setObjectName(QStringLiteral("CombosScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Combos de Productos"), this);
    layout->addWidget(bar);

    const QList<JsonColumn> columns = {
        { QStringLiteral("Nombre"), [](const Json &c) { return combos::comboTitle(c); } },
        { QStringLiteral("Precio normal"), [](const Json &c) { return money(combos::pricingSummary(c).normalTotal); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Precio combo"), [](const Json &c) { return money(combos::pricingSummary(c).comboTotal); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Ahorro"), [](const Json &c) { return money(combos::pricingSummary(c).saving); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Estado"), [](const Json &c) { return combos::statusText(c); },
            Qt::AlignLeft | Qt::AlignVCenter, statusLook },
        { QStringLiteral("Vigencia"), [](const Json &c) { return combos::scheduleLabel(c); } },
        { QStringLiteral("Items"), [](const Json &c) { return QString::number(combos::itemsCount(c)); },
            Qt::AlignCenter },
        { QStringLiteral("Acciones"), nullptr },
    };
    PagedListView::Options options;
    options.texts.emptyText = QStringLiteral("No hay combos registrados");
    options.texts.failurePrefix = QStringLiteral("Error al cargar combos: ");
    options.texts.totalNoun = QStringLiteral("combos");
    // The actions column is found by position: with eight columns it is index 7, so "Acciones" has
    // to stay the last entry of the list above.
    options.actionsColumn = int(columns.size()) - 1;
    options.wideWidth = 900;
    options.narrowOptions = true;
    m_list = new PagedListView(
        columns, options, [service](ListRequest) { return listarTodos(service); }, this);
    QTableView *table = m_list->table();
    // One width for each column, in the same order. The loop below runs over the columns, not over
    // this array, so a new column needs its width here or the loop reads past the end.
    const int widths[] = { 180, 110, 110, 100, 90, 240, 60, 90 };
    for (int column = 0; column < int(columns.size()); ++column)
        table->setColumnWidth(column, widths[column]);
    table->setWordWrap(true);
    // Every combo comes in one reply: no pages to move through.
    m_list->previousButton()->hide();
    m_list->nextButton()->hide();
    m_list->pageLabel()->hide();

    CardDelegate *cards = m_list->cardDelegate();
    cards->setTitle(
        [](const Json &c) { return combos::comboTitle(c) + QStringLiteral("  ·  ") + combos::statusText(c); });
    cards->setTile([](const Json &c) {
        const bool active = combos::listFlag(valueAt(c, "is_active"));
        return CardDelegate::Tile { active ? QStringLiteral("check_circle") : QStringLiteral("pause_circle"),
            active ? style_roles::Tone::Success : style_roles::Tone::Warning };
    });
    cards->setOwnLines({
        { QStringLiteral("Precio normal: "),
            [](const Json &c) { return money(combos::pricingSummary(c).normalTotal); } },
        { QStringLiteral("Precio combo: "), [](const Json &c) { return money(combos::pricingSummary(c).comboTotal); } },
        { QStringLiteral("Ahorro: "), [](const Json &c) { return money(combos::pricingSummary(c).saving); } },
        { QString(), [](const Json &c) { return combos::pricingModeLabel(c); } },
        { QStringLiteral("Productos requeridos: "),
            [](const Json &c) { return QString::number(combos::itemsCount(c)); } },
        { QString(), [](const Json &c) { return combos::scheduleLabel(c); } },
        { QString(),
            [](const Json &c) {
                // A description made of spaces alone is handed over as an empty text, like a
                // missing one; otherwise the stored text goes out untrimmed.
                const QString text = readString(valueAt(c, "description"));
                return text.trimmed().isEmpty() ? QString() : text;
            } },
    });

    // The search narrows the loaded combos on screen; no request is made.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Buscar combo..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(material_icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    m_list->filtersPanel()->addFilter(m_search, 320);
    // Narrow: the search stays in sight with the filter-list button beside it.
    m_list->filtersPanel()->useOptionsLayout(m_search);
    // Typing only asks the list to filter again; the filter set below reads the field's text at
    // that moment, so no copy of the query has to be kept in step.
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_list->refilter(); });
    m_list->setLocalFilter([this](const Json &c) { return combos::matchesSearch(c, m_search->text()); });
    QAction *find = standard_actions::make(StandardCommand::Buscar, this);
    connect(find, &QAction::triggered, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
    });

    m_add = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Nuevo combo"));
    // Rights are read while the screen is being built and the session is not kept, so a change of
    // rights shows only on a newly built screen.
    m_add->setVisible(holdsAny(session, { "combos.crear", "productos.crear" }));
    connect(m_add, &QAction::triggered, this, [navigator] { navigator.replace(QStringLiteral("/combos/nuevo")); });
    // The button is made only for users who may create; for the others the hidden action exists
    // without one, so addAction() still has something to return.
    if (m_add->isVisible()) {
        auto *add = new QToolButton(this);
        add->setObjectName(QStringLiteral("nuevoComboButton"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setDefaultAction(m_add);
        m_list->filtersPanel()->addOption(add);
    }
    bar->addAction(m_list->refreshAction());

    // An action the user has no right to is left out of the list altogether, so for a user with
    // neither right the list of row actions is empty.
    QList<RowAction> actions;
    if (holdsAny(session, { "combos.editar", "productos.editar" }))
        actions.append({ .icon = QStringLiteral("edit"),
            .text = QStringLiteral("Editar"),
            .run =
                [navigator](const Json &c) {
                    // A record whose id does not read gives no route to open, so the press does
                    // nothing.
                    if (const auto id = module_frame::idOf(c))
                        navigator.replace(QStringLiteral("/combos/editar/") + QString::number(*id));
                },
            .role = RowRole::Open });
    if (holdsAny(session, { "combos.eliminar", "productos.eliminar" }))
        actions.append({ .icon = QStringLiteral("delete"),
            .text = QStringLiteral("Eliminar"),
            .run =
                [this](const Json &c) {
                    if (const auto id = module_frame::idOf(c))
                        eliminar(*id, combos::comboTitle(c));
                },
            .offered = [](const Json &c) { return module_frame::idOf(c).value_or(0) > 0; },
            .role = RowRole::Delete,
            .tone = style_roles::Tone::Danger });
    m_list->setRowActions(actions);
    layout->addWidget(m_list, 1);
    // Loading comes last, once the columns, the filter and the row actions the rows depend on are
    // in place.
    m_list->load(1);
}

QCoro::Task<void> CombosScreen::eliminar(qint64 id, const QString &name)
{
    // The flag covers the question as well as the request, so a second press while the
    // confirmation is open does not open another.
    if (m_deleting || id <= 0) {
        // One deletion at a time; a record without a readable id is left alone.
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // Raised before the launch and lowered first thing in the callback, ahead of its early return;
    // otherwise a declined question would block later deletions.
    m_deleting = true;
    // The name is copied into the coroutine's parameter, because the reference received here may
    // be gone by the time the question is answered.
    return launchGuarded(
        this, askAndDelete(this, m_service, id, name), [this](Outcome<std::optional<QString>> outcome) {
            m_deleting = false;
            if (outcome.ok() && !outcome.get())
                return; // not confirmed: nothing was sent
            // Success and failure both pass through here: the backend's message is supplied only
            // when the outcome is ok, and the kind that comes back selects the toast and decides
            // on the reload.
            const write_outcome::Told told = write_outcome::tell(outcome.error(), write_outcome::deletedWords,
                QStringLiteral("Error al eliminar combo: "), QStringLiteral("No se pudo eliminar."),
                outcome.ok() ? *outcome.get() : QString());
            ToastService::show(this, told.text,
                told.kind == write_outcome::Kind::Success       ? ToastKind::Success
                    : told.kind == write_outcome::Kind::Refused ? ToastKind::Error
                                                                : ToastKind::Plain);
            // Only a refusal leaves the list as it was. When the outcome is unclear the combo may
            // be gone or deactivated already, so the list is read again just as after a success.
            if (told.kind != write_outcome::Kind::Refused)
                m_list->reload();
        });
}
