/*
 * Builds the console's widgets once, then replaces the tenant cards from each list reply. The
 * filter handlers store m_filter and m_searchText and call loadTenants, whose reply fills
 * m_tenants and passes through showTenants. A state change or a creation runs as its own request
 * and, on success, loads the list again instead of patching m_tenants. Plans are held apart in
 * m_plans, which must not be empty before the create dialog can open. The signals loaded and
 * writeFinished are emitted last, once the reply has been applied to the screen.
 */
#include "screens/master/master_tenants_screen.h"

#include "data/api_error.h"
#include "data/app_error.h"
#include "data/write_outcome.h"
#include "screens/master/master_tenants_state.h"
#include "services/master_tenants_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/standard_actions.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The service pointer and the query are taken by value because a coroutine keeps its parameters in
// its own frame: both stay valid across the wait even if the screen is destroyed meanwhile. The
// three coroutines below follow the same rule.
QCoro::Task<Json> mtsLoadTenants(std::shared_ptr<MasterTenantsService> service, master_tenants::ListQuery query)
{
    co_return co_await service->obtenerTenants(query.perPage, query.estado, query.busqueda);
}

QCoro::Task<Json> mtsLoadPlans(std::shared_ptr<MasterTenantsService> service)
{
    co_return co_await service->obtenerPlanes();
}

QCoro::Task<Json> mtsChangeState(std::shared_ptr<MasterTenantsService> service, qint64 id, QString estado)
{
    co_return co_await service->actualizarEstadoTenant(estado, id);
}

QCoro::Task<Json> mtsCreate(std::shared_ptr<MasterTenantsService> service, master_tenants::NewTenant t)
{
    co_return co_await service->crearTenant(t.name, t.domain, t.planId, t.email, t.phone);
}

// Accepts only an object whose "data" is an array. Anything else, such as a bare array or a null
// "data", gives an empty array, so callers can iterate without checks and an unexpected shape
// reads as an empty list, not as an error.
Json mtsDataList(const Json &reply)
{
    if (reply.is_object()) {
        const auto it = reply.find("data");
        if (it != reply.end() && it->is_array())
            return *it;
    }
    return Json::array();
}

// Phrases handed to write_outcome::tell: what may have happened on the server, and the list that
// shows whether it did.
const write_outcome::Words mtsStateWords { QStringLiteral("el estado del tenant pudo haberse actualizado"),
    QStringLiteral("la lista de tenants") };
const write_outcome::Words mtsCreateWords { QStringLiteral("el tenant pudo haberse creado"),
    QStringLiteral("la lista de tenants") };

} // namespace

MasterTenantsScreen::MasterTenantsScreen(std::shared_ptr<MasterTenantsService> service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("masterTenantsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(QStringLiteral("Administrar Tenants (Master)"), this);
    m_create = m_bar->addCommand(
        QStringLiteral("add_business"), QStringLiteral("Crear tenant"), QStringLiteral("createTenant"));
    m_create->setShortcut(standard_actions::specOf(StandardCommand::Nuevo).shortcut);
    // The shortcut works while focus is in this screen or one of its children. That scope is taken
    // from the widget holding the action, hence the addAction on the screen itself besides the
    // bar.
    m_create->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_create);
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    m_bar->addAction(m_refresh);
    layout->addWidget(m_bar);
    connect(m_create, &QAction::triggered, this, &MasterTenantsScreen::openCreateDialog);
    connect(m_refresh, &QAction::triggered, this, &MasterTenantsScreen::reload);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 0);

    auto *filters = new QFrame(body);
    filters->setObjectName(QStringLiteral("tenantFilters"));
    style_roles::apply(filters, StyleRole::Card);
    auto *filtersLayout = new QVBoxLayout(filters);
    m_search = new QLineEdit(filters);
    m_search->setObjectName(QStringLiteral("tenantSearch"));
    m_search->setPlaceholderText(QStringLiteral("Nombre, dominio, base de datos o correo"));
    m_search->setAccessibleName(QStringLiteral("Buscar tenant"));
    m_search->setClearButtonEnabled(false);
    QAction *searchAction
        = m_search->addAction(material_icons::themedIcon(QStringLiteral("search")), QLineEdit::TrailingPosition);
    searchAction->setToolTip(QStringLiteral("Buscar"));
    // The icon and Enter share one slot. Typing alone sends nothing; the text takes effect only
    // when search() copies it.
    connect(searchAction, &QAction::triggered, this, &MasterTenantsScreen::search);
    connect(m_search, &QLineEdit::returnPressed, this, &MasterTenantsScreen::search);
    auto *searchLabel = new QLabel(QStringLiteral("Buscar tenant"), filters);
    filtersLayout->addWidget(searchLabel);
    filtersLayout->addWidget(m_search);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Estado"), filters));
    m_stateFilter = new QComboBox(filters);
    m_stateFilter->setObjectName(QStringLiteral("tenantStateFilter"));
    // This entry must stay first, since clearFilters selects index 0, and its data must stay
    // "all", the value that listQuery turns into no state filter.
    m_stateFilter->addItem(QStringLiteral("Todos los estados"), QStringLiteral("all"));
    for (const QString &estado : master_tenants::estados)
        m_stateFilter->addItem(estado, estado);
    row->addWidget(m_stateFilter, 1);
    m_clear = new QPushButton(QStringLiteral("Limpiar"), filters);
    m_clear->setObjectName(QStringLiteral("tenantClear"));
    row->addWidget(m_clear);
    filtersLayout->addLayout(row);
    bodyLayout->addWidget(filters);
    // The activated signal comes from a user's pick only, so the setCurrentIndex in clearFilters
    // does not start a second load.
    connect(m_stateFilter, &QComboBox::activated, this, [this](int index) {
        const QString value = m_stateFilter->itemData(index).toString();
        m_filter = value.isEmpty() ? QStringLiteral("all") : value;
        loadTenants();
    });
    connect(m_clear, &QPushButton::clicked, this, &MasterTenantsScreen::clearFilters);

    m_progress = new QProgressBar(body);
    m_progress->setObjectName(QStringLiteral("tenantProgress"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    bodyLayout->addWidget(m_progress);

    m_empty = new QLabel(QStringLiteral("Sin tenants registrados."), body);
    m_empty->setObjectName(QStringLiteral("tenantEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(m_empty, 1);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("tenantList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBody = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_listBody);
    m_listLayout->setContentsMargins(0, 8, 0, 8);
    m_listLayout->setSpacing(8);
    // This stretch stays the last item for the life of the layout: it pushes the cards to the top,
    // and showTenants counts on it when it clears and inserts.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_listBody);
    bodyLayout->addWidget(scroll, 1);
    layout->addWidget(body, 1);

    // Comes last because loading touches the progress bar and the empty label at once, and the
    // reply needs the list layout.
    reload();
}

void MasterTenantsScreen::toast(const QString &text, bool error)
{
    ToastService::show(this, text, error ? ToastKind::Error : ToastKind::Plain);
}

void MasterTenantsScreen::reload()
{
    loadTenants();
    loadPlans();
}

// Stores the trimmed text as the applied search. A later state pick or reload uses this stored
// text, not what has been typed since.
void MasterTenantsScreen::search()
{
    m_searchText = m_search->text().trimmed();
    loadTenants();
}

void MasterTenantsScreen::clearFilters()
{
    m_search->clear();
    m_searchText.clear();
    m_filter = QStringLiteral("all");
    m_stateFilter->setCurrentIndex(0);
    loadTenants();
}

// Starts a list request with the applied filters. The old cards stay on screen until the reply
// arrives; only the empty label is hidden at once, so it is not shown while the answer is still
// open.
void MasterTenantsScreen::loadTenants()
{
    m_loading = true;
    m_progress->show();
    m_empty->hide();
    launchLatest(this, m_loads, mtsLoadTenants(m_service, master_tenants::listQuery(m_filter, m_searchText)),
        [this](Outcome<Json> reply) {
            // For a failed outcome get() throws before the assignment, so m_tenants keeps the
            // previous list and showTenants draws that one again.
            try {
                m_tenants = mtsDataList(reply.get());
            } catch (...) {
                toast(QStringLiteral("Error cargando tenants: ")
                        + apiErrorMessage(reply.error(), QStringLiteral("error desconocido")),
                    true);
            }
            // Must be cleared before showTenants, which shows the empty label only when no load is
            // running.
            m_loading = false;
            m_progress->hide();
            showTenants();
            emit loaded();
        });
}

// Fills m_plans and then calls the optional continuation, after a failure as well; the
// continuation must therefore look at m_plans itself.
void MasterTenantsScreen::loadPlans(std::function<void()> then)
{
    launchLatest(this, m_planLoads, mtsLoadPlans(m_service), [this, then](Outcome<Json> reply) {
        try {
            // Collected in a local array first, so a failed reply leaves the earlier plans in
            // place. Entries that are not objects are skipped, and at most 100 are kept: of 130
            // valid plans the last 30 are dropped.
            Json plans = Json::array();
            for (const Json &plan : mtsDataList(reply.get())) {
                if (plan.is_object() && plans.size() < 100)
                    plans.push_back(plan);
            }
            m_plans = plans;
        } catch (...) {
            toast(QStringLiteral("No se pudieron cargar los planes: ")
                    + apiErrorMessage(reply.error(), QStringLiteral("error desconocido")),
                true);
        }
        if (then)
            then();
    });
}

// Finds the combo by its object name and the "tenantId" property set in showTenants. The result is
// valid only until the next redraw, which deletes the cards. Records without a usable id all carry
// 0, so asking for 0 gives the first of them.
QComboBox *MasterTenantsScreen::stateChoiceOf(qint64 id) const
{
    for (QComboBox *choice : m_listBody->findChildren<QComboBox *>(QStringLiteral("tenantState"))) {
        if (choice->property("tenantId").toLongLong() == id)
            return choice;
    }
    return nullptr;
}

// Rebuilds every card from m_tenants. Pointers to old cards or their combos dangle afterwards,
// which is why changeState holds its combo through a QPointer.
void MasterTenantsScreen::showTenants()
{
    // Removes items from the front until only the trailing stretch is left. takeAt hands over the
    // layout item but not its widget, so both are deleted.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_empty->setVisible(m_tenants.empty() && !m_loading);
    for (const Json &tenant : m_tenants) {
        if (!tenant.is_object())
            continue;
        auto *card = new QFrame(m_listBody);
        card->setObjectName(QStringLiteral("tenantCard"));
        style_roles::apply(card, StyleRole::Card);
        auto *cardLayout = new QVBoxLayout(card);
        auto *heading = new QLabel(master_tenants::headingOf(tenant), card);
        // Labels guess the format by default, so a tenant name containing tags would be rendered
        // as rich text; plain text shows it literally.
        heading->setTextFormat(Qt::PlainText);
        style_roles::apply(heading, StyleRole::Strong);
        cardLayout->addWidget(heading);
        QStringList lines { master_tenants::databaseLine(tenant) };
        if (const auto email = master_tenants::emailLine(tenant))
            lines << *email;
        lines << master_tenants::superTenantLine(tenant);
        for (const QString &line : lines) {
            auto *label = new QLabel(line, card);
            label->setTextFormat(Qt::PlainText);
            cardLayout->addWidget(label);
        }
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Estado"), card));
        auto *choice = new QComboBox(card);
        choice->setObjectName(QStringLiteral("tenantState"));
        const qint64 id = master_tenants::idOf(tenant);
        const QString current = master_tenants::estadoOf(tenant);
        choice->setProperty("tenantId", id);
        // A state the console does not know is shown as the backend holds it.
        if (!master_tenants::estados.contains(current))
            choice->addItem(current, current);
        for (const QString &estado : master_tenants::estados)
            choice->addItem(estado, estado);
        // Always finds an entry, because an unlisted state was added above. Setting the index in
        // code does not emit activated, so drawing a card sends no request.
        choice->setCurrentIndex(choice->findData(current));
        row->addWidget(choice, 1);
        cardLayout->addLayout(row);
        // The card remembers the state it was drawn with, and changeState compares the pick
        // against it. A successful change reloads the list, which gives the new card the new
        // state.
        connect(choice, &QComboBox::activated, this,
            [this, id, current, choice](int) { changeState(id, current, choice); });
        m_listLayout->insertWidget(m_listLayout->count() - 1, card);
    }
}

// Sends the picked state for one tenant. Picking the state the card was drawn with does nothing.
void MasterTenantsScreen::changeState(qint64 id, const QString &current, QComboBox *choice)
{
    const QString picked = choice->currentData().toString();
    if (picked == current || choice->property("sending").toBool())
        return;
    // One request per choice: the choice waits for its answer.
    choice->setProperty("sending", true);
    choice->setEnabled(false);
    // Another load may redraw the list while the request is under way and delete this combo; the
    // guard then becomes null and the reply skips it.
    QPointer<QComboBox> guard(choice);
    launchGuarded(this, mtsChangeState(m_service, id, picked), [this, guard](Outcome<Json> reply) {
        if (guard) {
            guard->setProperty("sending", false);
            guard->setEnabled(true);
        }
        // The text for success comes from tell as well, so it is called without testing the reply
        // first, and its kind decides the toast's colour and the reload.
        const auto told
            = write_outcome::tell(reply.error(), mtsStateWords, QStringLiteral("No se pudo actualizar tenant: "),
                QStringLiteral("No se pudo actualizar tenant"), QStringLiteral("Estado de tenant actualizado"));
        toast(told.text, told.kind != write_outcome::Kind::Success);
        if (told.kind == write_outcome::Kind::Success)
            loadTenants();
        emit writeFinished();
    });
}

// Opens the dialog at once when plans are held, otherwise after loading them. It also checks
// m_creating because it is public and can be called while the disabled action cannot.
void MasterTenantsScreen::openCreateDialog()
{
    if (m_creating)
        return;
    if (m_plans.empty()) {
        // The retry happens only if plans arrived, so an empty or failed reply ends here instead
        // of loading again and again.
        loadPlans([this] {
            if (!m_plans.empty())
                openCreateDialog();
        });
        return;
    }
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("createTenantDialog"));
    dialog->setWindowTitle(QStringLiteral("Crear tenant"));
    // The dialog frees itself after closing, but through a deferred delete, so the field pointers
    // captured by the accepted handler are still valid when it runs.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout(dialog);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("tenantName"));
    auto *email = new QLineEdit(dialog);
    email->setObjectName(QStringLiteral("tenantEmail"));
    email->setPlaceholderText(QStringLiteral("admin@empresa.hn"));
    auto *phone = new QLineEdit(dialog);
    phone->setObjectName(QStringLiteral("tenantPhone"));
    phone->setPlaceholderText(QStringLiteral("+50499998888"));
    auto *domain = new QLineEdit(dialog);
    domain->setObjectName(QStringLiteral("tenantDomain"));
    auto *plan = new QComboBox(dialog);
    plan->setObjectName(QStringLiteral("tenantPlan"));
    for (const Json &record : m_plans)
        plan->addItem(master_tenants::planEntry(record), master_tenants::idOf(record));
    // No plan is preselected. Left that way, the handler below sends plan id 0, which check()
    // refuses, so the operator has to choose one.
    plan->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Nombre"), name);
    form->addRow(QStringLiteral("Correo (opcional)"), email);
    form->addRow(QStringLiteral("Teléfono (opcional)"), phone);
    form->addRow(QStringLiteral("Domain/slug (ej: velto123)"), domain);
    form->addRow(QStringLiteral("Plan"), plan);
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *ok = buttons->addButton(QStringLiteral("Crear"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("tenantCreateOk"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    key_rules::bindDialog(dialog, buttons);
    connect(dialog, &QDialog::accepted, this, [this, name, email, phone, domain, plan] {
        const qint64 planId = plan->currentIndex() >= 0 ? plan->currentData().toLongLong() : 0;
        create(name->text(), email->text(), phone->text(), domain->text(), planId);
    });
    dialog->open();
    emit createDialogOpened(dialog);
}

void MasterTenantsScreen::create(
    const QString &name, const QString &email, const QString &phone, const QString &domain, qint64 planId)
{
    // From here on only checked.values is used: it holds the trimmed texts and the lower-case
    // domain, not the raw input.
    const master_tenants::CheckedTenant checked = master_tenants::check({ name, email, phone, domain, planId });
    if (checked.error) {
        toast(*checked.error, true);
        return;
    }
    // Set only after the input passed, and reset first thing in the reply whatever the outcome, so
    // a refused form never blocks the next attempt.
    m_creating = true;
    m_create->setEnabled(false);
    launchGuarded(this, mtsCreate(m_service, checked.values), [this](Outcome<Json> reply) {
        m_creating = false;
        m_create->setEnabled(true);
        if (reply.ok()) {
            toast(master_tenants::createdText(reply.get()), false);
            reload();
        } else {
            qDebug().noquote() << QStringLiteral("Error creando tenant: ") + printedText(reply.error());
            // The prefix is empty here, unlike in changeState; the full error goes to the debug
            // log just above.
            const auto told = write_outcome::tell(
                reply.error(), mtsCreateWords, QString(), QStringLiteral("No se pudo crear tenant"));
            toast(told.text, true);
        }
        emit writeFinished();
    });
}
