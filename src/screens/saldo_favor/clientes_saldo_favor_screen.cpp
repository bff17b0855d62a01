/*
 * Shows the customers with a credit balance as a report that can be searched, with two totals
 * above it and the rows as a table or as cards. Enter, the button, the clear icon and the
 * constructor all lead to cargarReporte(), which sends the search text through the loader. Its
 * callback replaces m_rows and m_resumen together, hands the rows to the content widget and calls
 * showContent(). That method also runs whenever the loader's busy state changes, so the button,
 * the totals and the content state are refreshed in one place.
 */
#include "screens/saldo_favor/clientes_saldo_favor_screen.h"

#include "data/json_cast.h"
#include "screens/saldo_favor/clientes_saldo_favor_state.h"
#include "screens/saldo_favor/saldo_card_delegate.h"
#include "services/reportes_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/report_content.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using namespace saldo_favor;

namespace {

// Both parameters are taken by value so that they live in the coroutine's frame: the shared
// pointer keeps the service alive and the text stays valid while the request is suspended.
QCoro::Task<Json> saldoFavorFetch(std::shared_ptr<ReportesService> service, QString q)
{
    co_return co_await service->obtenerClientesSaldoFavor(std::move(q));
}

// The row is ignored, so a zero balance gets the same success tone as a large one.
CellLook saldoFavorGreen(const Json &)
{
    return { style_roles::color(style_roles::Tone::Success), true };
}

} // namespace

ClientesSaldoFavorScreen::ClientesSaldoFavorScreen(std::shared_ptr<ReportesService> service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("ClientesSaldoFavorScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(titulo, this));

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(12);
    layout->addWidget(body, 1);

    // The filter card: the search and the button, in one row when there is room.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("filterCard"));
    style_roles::apply(card, StyleRole::Card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    auto *inner = new QWidget;
    cardLayout->addWidget(inner);
    m_searchBox = new QWidget;
    auto *searchLayout = new QVBoxLayout(m_searchBox);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(4);
    auto *searchLabel = new QLabel(QStringLiteral("Buscar cliente"));
    style_roles::apply(searchLabel, StyleRole::Caption);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Nombre, DNI, teléfono o email"));
    m_search->setAccessibleName(QStringLiteral("Buscar cliente"));
    searchLabel->setBuddy(m_search);
    m_clear = m_search->addAction(
        material_icons::themedIcon(QStringLiteral("close"), QPalette::Text, 18), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setToolTip(QStringLiteral("Limpiar búsqueda"));
    m_clear->setText(QStringLiteral("Limpiar búsqueda"));
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(m_search);
    m_generar = new QPushButton(material_icons::themedIcon(QStringLiteral("assessment"), QPalette::ButtonText),
        QStringLiteral("Generar reporte"));
    m_generar->setObjectName(QStringLiteral("generarReporte"));
    style_roles::apply(m_generar, StyleRole::PrimaryButton);
    m_filterLayout = new QBoxLayout(QBoxLayout::TopToBottom, inner);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_filterLayout->setSpacing(12);
    // The switch watches the width of inner, the card's content, and a crossing of filaUnicaDesde
    // rearranges the filter.
    m_filterWidth = new WidthSwitch(inner, { filaUnicaDesde });
    connect(m_filterWidth, &WidthSwitch::wideChanged, this, [this](bool wide) { arrangeFilter(wide); });
    // The search box and the button have no parent or place until this call adds them to the
    // layout, so the stacked form is set up by hand without waiting for a signal.
    arrangeFilter(false);
    bodyLayout->addWidget(card);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { cargarReporte(); });
    // With an empty field there is nothing to undo, so no request is made. Otherwise the field is
    // cleared first, because cargarReporte() reads its text, and the load is started here since
    // clear() does not emit returnPressed.
    connect(m_clear, &QAction::triggered, this, [this] {
        if (m_search->text().isEmpty())
            return;
        m_search->clear();
        cargarReporte();
    });
    connect(m_generar, &QPushButton::clicked, this, [this] { cargarReporte(); });

    // The two summary boxes, onto a further line when they do not fit.
    auto *metrics = new QWidget;
    auto *flow = new FlowLayout(metrics, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(report_content::metric(
        QStringLiteral("Clientes"), m_clientes, StyleRole::Card, QStringLiteral("clientesMetric")));
    flow->addWidget(report_content::metric(
        QStringLiteral("Total saldo a favor"), m_saldo, StyleRole::SuccessNotice, QStringLiteral("saldoMetric")));
    bodyLayout->addWidget(metrics);

    // The content: the spinner, the empty text, the table or the list.
    ReportContent::Spec content;
    content.name = QStringLiteral("saldoFavor");
    content.emptyText = vacio;
    content.wideFrom = tablaDesde;
    // One width per column, in the order of the columns below: 60 belongs to "#", 120 to "Saldo a
    // favor". A column added, removed or moved needs the same change here.
    content.widths = { 60, 200, 130, 110, 190, 100, 110, 120 };
    content.columns = {
        { QStringLiteral("#"), [](const Json &r) { return cell(r, "id", QString()); } },
        { QStringLiteral("Cliente"), [](const Json &r) { return cell(r, "nombre"); } },
        { QStringLiteral("DNI"), [](const Json &r) { return cell(r, "dni"); } },
        { QStringLiteral("Teléfono"), [](const Json &r) { return cell(r, "telefono"); } },
        { QStringLiteral("Email"), [](const Json &r) { return cell(r, "email"); } },
        { QStringLiteral("Tipo"), [](const Json &r) { return cell(r, "tipo_cliente"); } },
        { QStringLiteral("Crédito"), [](const Json &r) { return fmtMoney(valueAt(r, "credito")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Saldo a favor"), [](const Json &r) { return fmtMoney(valueAt(r, "saldo")); },
            Qt::AlignRight | Qt::AlignVCenter, saldoFavorGreen },
    };
    m_content = new ReportContent(std::move(content));
    // The delegate is given the list that m_content creates, so the content has to be built first.
    m_cards = new SaldoCardDelegate([](const Json &r) { return fmtMoney(valueAt(r, "saldo")); }, m_content->list());
    m_cards->setTitle([](const Json &r) { return cell(r, "nombre", QString()); });
    QList<CardDelegate::CardLine> lines;
    // The number of lines is fixed at five for all cards. Each line captures its own index by
    // value, works out cardLines() again for the row and picks its entry; value(i) gives an empty
    // text when the row has fewer.
    for (int i = 0; i < 5; ++i)
        lines.append({ QString(), [i](const Json &r) { return cardLines(r).value(i); } });
    m_cards->setOwnLines(lines);
    m_content->setCards(m_cards);
    bodyLayout->addWidget(m_content, 1);

    // Connected before the first load, so that its busy change reaches showContent() too. The
    // direct call sets the initial state, and the load then runs with an empty search.
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { showContent(); });
    showContent();
    cargarReporte();
}

QTableView *ClientesSaldoFavorScreen::table() const
{
    return m_content->table();
}

QListView *ClientesSaldoFavorScreen::list() const
{
    return m_content->list();
}

JsonTableModel *ClientesSaldoFavorScreen::model() const
{
    return m_content->model();
}

QLabel *ClientesSaldoFavorScreen::emptyLabel() const
{
    return m_content->emptyLabel();
}

// Read from the layout's direction, which arrangeFilter() sets, so there is no separate flag to
// keep in step.
bool ClientesSaldoFavorScreen::filterInOneRow() const
{
    return m_filterLayout->direction() == QBoxLayout::LeftToRight;
}

// Takes the filter apart and rebuilds it in the other direction. It can be called repeatedly, and
// also on the still empty layout, where the removals do nothing.
void ClientesSaldoFavorScreen::arrangeFilter(bool oneRow)
{
    m_filterLayout->removeWidget(m_searchBox);
    m_filterLayout->removeWidget(m_generar);
    // Once both widgets are out, only the stretch of the one-row form can remain. takeAt() hands
    // over ownership, hence the delete; without this loop, going wide, narrow and wide again would
    // leave two stretches.
    while (m_filterLayout->count() > 0)
        delete m_filterLayout->takeAt(0);
    m_filterLayout->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (oneRow) {
        m_searchBox->setFixedWidth(320);
        m_filterLayout->addWidget(m_searchBox, 0, Qt::AlignVCenter);
        // Aligned to the bottom so that the button sits level with the field and not with the
        // caption above it.
        m_filterLayout->addWidget(m_generar, 0, Qt::AlignBottom);
        m_filterLayout->addStretch(1);
    } else {
        // setFixedWidth(320) set both the minimum and the maximum, so both are released here;
        // otherwise the box would stay 320 wide in the stacked form.
        m_searchBox->setMinimumWidth(0);
        m_searchBox->setMaximumWidth(QWIDGETSIZE_MAX);
        m_filterLayout->addWidget(m_searchBox);
        m_filterLayout->addWidget(m_generar);
    }
}

void ClientesSaldoFavorScreen::cargarReporte()
{
    m_generar->setEnabled(false);
    // The text goes out as typed, without trimming. Only the button is disabled during a load, so
    // Enter or the clear icon can still start another run.
    m_loader.run(saldoFavorFetch(m_service, m_search->text()), [this](Outcome<Json> outcome) {
        std::optional<Reporte> reporte;
        if (outcome.ok())
            reporte = readReporte(outcome.get());
        if (reporte) {
            m_rows = reporte->rows;
            m_resumen = reporte->resumen;
        } else {
            // After a failure the previous rows and totals are dropped as well, so results of an
            // earlier search do not stay beside the new text.
            m_rows = Json::array();
            m_resumen = Json::object();
            ToastService::show(this, errorCarga, ToastKind::Plain);
        }
        // showContent() does not pass the rows on, so they are handed over here before it runs.
        m_content->setRows(m_rows);
        showContent();
    });
}

// Relies only on the loader's state and m_resumen, so it may be called at any time once the
// widgets exist. While a reload is pending the earlier totals stay visible, because m_resumen
// changes only when the outcome arrives.
void ClientesSaldoFavorScreen::showContent()
{
    const bool busy = m_loader.isBusy();
    m_generar->setEnabled(!busy);
    m_clientes->setText(totalClientes(m_resumen));
    m_saldo->setText(totalSaldo(m_resumen));
    m_content->showState(busy);
}
