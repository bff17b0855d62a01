/*
 * Shows the business goals as cards and carries out what the user does to them. cargarMetas()
 * fetches the goals through m_loader and stores them in m_metas, and render() rebuilds the visible
 * page from that copy and the loader's busy state. Creating and editing share one path: the form's
 * choices are prepared through m_prepare, then a MetaFormDialog opens and saves through
 * metasGuardar(). A confirmed save leads to a fresh load, not to a local change of m_metas.
 * Permissions are read once in the constructor and decide which buttons a card gets.
 */
#include "screens/negocio/metas_negocio_screen.h"

#include "core/guarded_launch.h"
#include "data/api_error.h"
#include "screens/negocio/goal_bar.h"
#include "screens/negocio/meta_form_dialog.h"
#include "screens/negocio/metas_state.h"
#include "screens/negocio/negocio_inteligente_state.h"
#include "services/empleados_service.h"
#include "services/negocio_inteligente_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace negocio;

namespace {

QCoro::Task<Json> metasFetch(std::shared_ptr<NegocioInteligenteService> service)
{
    // The service pointer is a by-value parameter, so the coroutine frame keeps the service alive
    // while this call is suspended, even if the screen is destroyed meanwhile.
    const Loaded<Json> metas = co_await service->obtenerMetas();
    co_return metas.value;
}

// The one place where the form's mode turns into a service call. All parameters are taken by value
// because they must outlive the suspension; a reference to the caller's data could dangle by then.
QCoro::Task<Json> metasGuardar(
    std::shared_ptr<NegocioInteligenteService> service, std::optional<qint64> id, bool editing, MetaDatos datos)
{
    if (editing) {
        const qint64 goal = id.value_or(0); // the form opens only for a goal with an id
        co_return co_await service->actualizarMeta(goal, std::move(datos));
    }
    co_return co_await service->crearMeta(std::move(datos));
}

QCoro::Task<void> metasEliminar(std::shared_ptr<NegocioInteligenteService> service, qint64 id)
{
    co_await service->eliminarMeta(id);
}

// Wraps a page so that it follows the viewport's width and scrolls only vertically. The scroll
// area takes ownership of `content`.
QScrollArea *metasScroll(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// Builds all widgets first, then connects the loader, draws once and starts the first load. That
// order matters: render() uses m_nueva, m_refresh, m_list and m_stack without null checks.
MetasNegocioScreen::MetasNegocioScreen(std::shared_ptr<NegocioInteligenteService> service,
    std::shared_ptr<EmpleadosService> empleados, const AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_empleados(std::move(empleados))
{
    setObjectName(QStringLiteral("MetasNegocioScreen"));
    const GoalPermissions permissions = goalPermissionsOf(auth);
    m_canCreate = permissions.create;
    m_canEdit = permissions.edit;
    m_canDelete = permissions.remove;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Metas de Negocio"), this);
    m_nueva = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Nueva meta"));
    m_nueva->setToolTip(QStringLiteral("Nueva meta"));
    m_nueva->setVisible(m_canCreate);
    // No goal is passed on, so the form opens for a creation.
    connect(m_nueva, &QAction::triggered, this, [this] {
        if (m_canCreate && !loading())
            abrirFormularioMeta();
    });
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    m_refresh->setToolTip(QStringLiteral("Actualizar"));
    connect(m_refresh, &QAction::triggered, this, [this] { cargarMetas(); });
    bar->addAction(m_nueva);
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    m_stack = new QStackedWidget;
    m_spinner = busy_indicator::page(QStringLiteral("metasBusy"));
    auto *empty = new QWidget;
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addSpacing(120);
    auto *emptyText = new QLabel(sinMetas);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    style_roles::apply(emptyText, StyleRole::Muted);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    m_emptyPage = metasScroll(empty);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(10);
    // This stretch stays the last item of m_list for good. Cards are inserted before it, and
    // render() counts on it when it clears the list.
    m_list->addStretch(1);
    m_listPage = metasScroll(list);
    m_stack->addWidget(m_spinner);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_listPage);
    layout->addWidget(m_stack, 1);

    // Connected before cargarMetas() below, so that the first load's busy change already reaches
    // render().
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { render(); });
    render();
    cargarMetas();
}

QWidget *MetasNegocioScreen::body() const
{
    return m_stack->currentWidget();
}

// The trailing stretch has no widget, so it is left out and only cards are returned.
QList<QWidget *> MetasNegocioScreen::cards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (QWidget *w = m_list->itemAt(i)->widget())
            out.append(w);
    }
    return out;
}

// The form is found as a child of this screen, which is why abrirFormularioMeta() passes `this` as
// the dialog's parent. Null means that no form exists.
MetaFormDialog *MetasNegocioScreen::openForm() const
{
    return findChild<MetaFormDialog *>();
}

void MetasNegocioScreen::cargarMetas()
{
    // On failure m_metas is left alone, so the goals shown before come back under the error toast.
    // An answer that is not an array counts as an empty list, which keeps m_metas an array for
    // render().
    m_loader.run(metasFetch(m_service), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            m_metas = outcome.get().is_array() ? outcome.get() : Json::array();
        else
            ToastService::show(this, apiErrorMessage(outcome.error(), metasCargaFallback), ToastKind::Error);
        // Draws again once m_metas holds the new goals, so the result does not depend on whether
        // busyChanged came before or after this callback. The signal follows, when the page is up
        // to date.
        render();
        emit metasShown();
    });
}

// Rebuilds the page from nothing on each call, so it may be called at any time and no card
// outlives the data it was made from.
void MetasNegocioScreen::render()
{
    const bool busy = m_loader.isBusy();
    m_nueva->setEnabled(!busy);
    m_refresh->setEnabled(!busy);
    // Stops at one item, the stretch. With three goals the layout counts four items, so three are
    // taken out. A layout item does not own its widget, hence the two deletes, the widget first
    // because it is reached through the item.
    while (m_list->count() > 1) {
        QLayoutItem *item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The old cards are already gone here, so nobody can press a button of a goal that is being
    // reloaded.
    if (busy) {
        m_stack->setCurrentWidget(m_spinner);
        return;
    }
    if (m_metas.empty()) {
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    // The growing index keeps the order of m_metas and pushes the stretch along behind the cards.
    int at = 0;
    for (const Json &meta : m_metas)
        m_list->insertWidget(at++, cardOf(meta));
    m_stack->setCurrentWidget(m_listPage);
}

// Makes one card from the texts and numbers goalCardOf() worked out; nothing is read from the goal
// directly here. The card has no parent until render() inserts it into the list's layout.
QWidget *MetasNegocioScreen::cardOf(const Json &meta)
{
    const GoalCard view = goalCardOf(meta);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("metaCard"));
    style_roles::apply(card, StyleRole::Card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(view.title);
    title->setObjectName(QStringLiteral("metaTitle"));
    title->setWordWrap(true);
    style_roles::apply(title, StyleRole::Title);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.15);
    title->setFont(big);
    auto *chip = new QLabel(view.chip);
    chip->setObjectName(QStringLiteral("metaTipo"));
    style_roles::apply(chip, StyleRole::Pill);
    heading->addWidget(title, 1);
    heading->addWidget(chip, 0, Qt::AlignTop);
    layout->addLayout(heading);

    layout->addWidget(new GoalBar(view.fraction, view.tone, 9));
    auto *progress = new QLabel(view.progressLine);
    progress->setObjectName(QStringLiteral("metaProgreso"));
    progress->setWordWrap(true);
    QFont semi = progress->font();
    semi.setWeight(QFont::DemiBold);
    progress->setFont(semi);
    layout->addWidget(progress);

    auto *facts = new QWidget;
    auto *flow = new FlowLayout(facts, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &fact : view.facts) {
        auto *label = new QLabel(fact);
        label->setObjectName(QStringLiteral("metaDato"));
        style_roles::apply(label, StyleRole::Muted);
        flow->addWidget(label);
    }
    layout->addWidget(facts);

    auto *actions = new QHBoxLayout;
    // The gap is needed only between two buttons; with a single one, or none, it would serve
    // nothing.
    actions->setSpacing(m_canEdit && m_canDelete ? 8 : 0);
    if (m_canEdit) {
        auto *editar = new QPushButton(
            material_icons::themedIcon(QStringLiteral("edit"), QPalette::ButtonText, 18), QStringLiteral("Editar"));
        editar->setObjectName(QStringLiteral("editarMeta"));
        style_roles::apply(editar, StyleRole::PrimaryButton);
        // The goal is captured by copy, since the next load replaces m_metas while the connection
        // may still exist.
        connect(editar, &QPushButton::clicked, this, [this, meta] { abrirFormularioMeta(meta); });
        actions->addWidget(editar);
    }
    if (m_canDelete) {
        auto *eliminar = new QPushButton(
            material_icons::themedIcon(QStringLiteral("delete"), QPalette::ButtonText, 18), QStringLiteral("Eliminar"));
        eliminar->setObjectName(QStringLiteral("eliminarMeta"));
        style_roles::apply(eliminar, StyleRole::OutlineButton);
        connect(eliminar, &QPushButton::clicked, this, [this, meta] { eliminarMeta(meta); });
        actions->addWidget(eliminar);
    }
    actions->addStretch(1);
    layout->addLayout(actions);
    return card;
}

void MetasNegocioScreen::abrirFormularioMeta(std::optional<Json> meta)
{
    // The right asked for depends on the mode: editing when a goal came along, creating otherwise.
    if (meta ? !m_canEdit : !m_canCreate)
        return;
    MetaForm form = MetaForm::from(meta ? &*meta : nullptr);
    // A goal without a numeric id cannot be addressed by an update.
    if (form.editing && !form.id)
        return;
    const std::optional<qint64> asignado = form.asignadoNumero();
    // The latest press wins: an earlier form still being prepared never opens.
    m_prepare.run(prepararMeta(m_empleados, asignado), [this, form](Outcome<MetaPreparada> outcome) {
        if (openForm())
            return; // one form at a time
        // A failed preparation does not keep the form from opening; it then starts with empty
        // branch and employee lists.
        const MetaPreparada preparada = outcome.ok() ? outcome.get() : MetaPreparada {};
        const auto service = m_service;
        const std::optional<qint64> id = form.id;
        const bool editing = form.editing;
        // The save function holds its own copies of the service, the id and the mode and does not
        // touch the screen. The toast and the reload belong to the finished handler below.
        auto *dialog = new MetaFormDialog(
            form, preparada, m_empleados,
            [service, id, editing](MetaDatos datos) { return metasGuardar(service, id, editing, std::move(datos)); },
            this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog deletes itself on close, so the handler reaches it through a QPointer, which
        // turns null if it is already gone.
        QPointer<MetaFormDialog> guard(dialog);
        // Two results lead to a reload: a confirmed save, with a toast, and a cancelled form whose
        // earlier save may have reached the backend, without one. A plain cancel leaves the list
        // as it is.
        connect(dialog, &QDialog::finished, this, [this, guard, editing](int result) {
            if (result == QDialog::Accepted) {
                ToastService::show(this, editing ? metaActualizadaText : metaCreadaText, ToastKind::Success);
                cargarMetas();
            } else if (guard && guard->maybeSaved()) {
                cargarMetas();
            }
        });
        // open() returns at once, so formOpened is emitted while the dialog is showing, not after
        // it closed.
        dialog->open();
        emit formOpened(dialog);
    });
}

void MetasNegocioScreen::eliminarMeta(const Json &meta)
{
    if (!m_canDelete || m_deleting)
        return;
    const std::optional<qint64> id = goalId(meta);
    if (!id)
        return;
    // Set only after the early returns above, because just the callback below clears it; a return
    // after this point would block further deletions. It covers the question as well as the
    // request.
    m_deleting = true;
    DeleteTexts texts;
    texts.question = { QStringLiteral("Eliminar meta"), deleteQuestion(meta), QStringLiteral("Eliminar"),
        QStringLiteral("Cancelar"), true };
    texts.deleted = metaEliminadaText;
    texts.refusedPrefix = QString();
    texts.refusedFallback = metaEliminarFallback;
    texts.words = { QStringLiteral("la meta pudo haberse eliminado"), QStringLiteral("la lista de metas") };
    const auto service = m_service;
    const qint64 goal = *id;
    // The reload is handed over as a callback, and the last function frees m_deleting without
    // looking at the outcome, so a failure allows another try just as a success does.
    launchGuarded(this,
        confirmAndDelete(
            this, texts, [service, goal] { return metasEliminar(service, goal); }, [this] { cargarMetas(); }),
        [this](Outcome<void>) { m_deleting = false; });
}
