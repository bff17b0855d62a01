/*
 * Builds the list of one catalog module from its description, its columns and two functions, one
 * that fetches a page and one that removes a record. Searching and paging go through the list
 * view, which calls the fetch function with the text and page taken from its query. The user's
 * permissions decide, once in the constructor, whether the add button and each row action exist.
 * Opening a form only navigates, whereas deleting happens here and reloads the list.
 */
#include "screens/catalogo/catalogo_list_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/confirm_delete.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The module is held by reference and read by the callbacks for as long as the screen lives, so it
// must outlive it.
CatalogoListScreen::CatalogoListScreen(const CatalogoModulo &modulo, QList<JsonColumn> columns, Fetch fetch,
    Remove remove, const AuthService *session, Navigate go, QWidget *parent)
    : QWidget(parent)
    , m_modulo(modulo)
    , m_remove(std::move(remove))
    , m_go(std::move(go))
{
    // Without a session no permission is held, which leaves a list with neither an add button nor
    // row actions.
    const auto holds
        = [session, &modulo](const char *action) { return session && session->hasPermission(modulo.perm(action)); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(modulo.listTitle, this));

    PagedListView::Options options;
    options.state.searchKey = modulo.searchKey;
    options.state.perPage = catalogo::pageSize;
    options.state.form = catalogo::pagina;
    options.texts.searchHint = modulo.searchHint;
    options.texts.totalNoun = modulo.totalNoun;
    options.texts.failurePrefix = modulo.listFailure;
    options.texts.emptyText = QString();
    options.search = PagedListView::SearchTrigger::EachChange;
    // Relies on the actions column being the last one passed in: four columns give index 3.
    options.actionsColumn = int(columns.size()) - 1;
    // Copied so that the loader below depends on neither the screen nor the module; it carries the
    // key and the fetch function itself.
    const QString searchKey = modulo.searchKey;
    // The service trims the search and builds the query itself.
    m_list = new PagedListView(
        columns, options,
        [fetch = std::move(fetch), searchKey](
            Query query) { return fetch(catalogo::searchOf(query, searchKey), catalogo::pageOf(query)); },
        this);
    // A card is titled by the name and shows neither the id nor the actions.
    m_list->cardDelegate()->setTitleColumn(1);
    m_list->cardDelegate()->setHiddenColumns({ 0, options.actionsColumn });

    m_add = new QAction(
        material_icons::icon(QStringLiteral("add"), palette().color(QPalette::ButtonText)), modulo.addText, this);
    m_add->setObjectName(QStringLiteral("agregar"));
    m_add->setVisible(holds("crear"));
    connect(m_add, &QAction::triggered, this, [this] { m_go(m_modulo.newPath()); });
    auto *addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("agregarButton"));
    addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton->setDefaultAction(m_add);
    // The button is already a child of the screen, and Qt shows children along with their parent.
    // Left out of the filters, it would appear loose in the corner unless hidden explicitly.
    if (m_add->isVisible())
        m_list->filtersPanel()->addFilter(addButton);
    else
        addButton->hide();

    QList<RowAction> actions;
    // Viewing takes both a permission and a module that has a detail page; an empty prefix means
    // there is none.
    if (!modulo.viewPrefix.isEmpty() && holds("ver"))
        actions.append({ QStringLiteral("visibility"), QStringLiteral("Ver"), [this](const Json &record) {
                            // A record without a usable id is passed over, here and in the two
                            // actions below.
                            if (const auto id = catalogo::idOf(record))
                                m_go(m_modulo.viewPath(*id));
                        } });
    if (holds("editar"))
        actions.append({ QStringLiteral("edit"), QStringLiteral("Editar"), [this](const Json &record) {
                            if (const auto id = catalogo::idOf(record))
                                m_go(m_modulo.editPath(*id));
                        } });
    if (holds("eliminar"))
        actions.append({ QStringLiteral("delete"), QStringLiteral("Eliminar"), [this](const Json &record) {
                            if (const auto id = catalogo::idOf(record))
                                eliminar(*id);
                        } });
    for (const RowAction &action : actions)
        m_actionTexts << action.text;
    m_list->setRowActions(actions);
    // The id narrow, the texts wide enough for a name; the actions column
    // takes what is left.
    QTableView *table = m_list->table();
    table->setColumnWidth(0, 70);
    // Starts after the id and stops before the actions: with four columns, columns 1 and 2 get 300
    // each.
    for (int column = 1; column < options.actionsColumn; ++column)
        table->setColumnWidth(column, 300);
    layout->addWidget(m_list, 1);
    // Comes last, when the columns, cards and row actions are all in place.
    m_list->load(1);
}

// The removal holds its own copies of the function and the id, so it reads nothing from the
// screen; only the reload afterwards does.
QCoro::Task<void> CatalogoListScreen::eliminar(qint64 id)
{
    DeleteTexts texts;
    texts.question = ConfirmTexts { QStringLiteral("Confirmar eliminación"), m_modulo.confirmText,
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
    texts.deleted = m_modulo.deleted;
    return confirmAndDelete(
        this, std::move(texts), [remove = m_remove, id] { return remove(id); }, [this] { m_list->reload(); });
}
