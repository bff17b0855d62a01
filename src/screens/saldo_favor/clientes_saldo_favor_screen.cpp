#include "screens/saldo_favor/clientes_saldo_favor_screen.h"

#include "data/json_cast.h"
#include "screens/saldo_favor/clientes_saldo_favor_state.h"
#include "screens/saldo_favor/saldo_card_delegate.h"
#include "services/reportes_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

using namespace saldo_favor;

namespace {

QCoro::Task<Json> saldoFavorFetch(std::shared_ptr<ReportesService> service, QString q)
{
    co_return co_await service->obtenerClientesSaldoFavor(std::move(q));
}

// A summary box: the value above its label.
QFrame *saldoFavorMetric(const QString &label, QLabel *&value, StyleRole role, const QString &name)
{
    auto *box = new QFrame;
    box->setObjectName(name);
    style_roles::apply(box, role, QStringLiteral("border-radius: 10px;"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);
    value = new QLabel;
    value->setObjectName(name + QStringLiteral("Value"));
    QFont big = value->font();
    big.setPointSize(16);
    big.setWeight(QFont::ExtraBold);
    value->setFont(big);
    auto *caption = new QLabel(label);
    QFont small = caption->font();
    small.setPointSize(12);
    caption->setFont(small);
    layout->addWidget(value);
    layout->addWidget(caption);
    return box;
}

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
    m_filterWidth = new WidthSwitch(inner, { filaUnicaDesde });
    connect(m_filterWidth, &WidthSwitch::wideChanged, this, [this](bool wide) { arrangeFilter(wide); });
    arrangeFilter(false);
    bodyLayout->addWidget(card);

    connect(m_search, &QLineEdit::returnPressed, this, [this] { cargarReporte(); });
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
    flow->addWidget(saldoFavorMetric(QStringLiteral("Clientes"), m_clientes, StyleRole::Card, "clientesMetric"));
    flow->addWidget(
        saldoFavorMetric(QStringLiteral("Total saldo a favor"), m_saldo, StyleRole::SuccessNotice, "saldoMetric"));
    bodyLayout->addWidget(metrics);

    // The content: the spinner, the empty text, the table or the list.
    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("content"));
    m_spinner = busy_indicator::page(QStringLiteral("saldoFavorBusy"));
    m_empty = new QLabel(vacio);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    style_roles::apply(m_empty, StyleRole::Muted);

    const QList<JsonColumn> columns = {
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
    m_model = new JsonTableModel(columns, this);
    m_tableCard = new QFrame;
    m_tableCard->setObjectName(QStringLiteral("tableCard"));
    style_roles::apply(m_tableCard, StyleRole::Card);
    auto *tableLayout = new QVBoxLayout(m_tableCard);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("saldoFavorTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = { 60, 200, 130, 110, 190, 100, 110, 120 };
    for (int column = 0; column < 8; ++column)
        m_table->setColumnWidth(column, widths[column]);
    tableLayout->addWidget(m_table);
    styleHeader();

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("saldoFavorCards"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(6); // 12 between two cards
    m_cards = new SaldoCardDelegate([](const Json &r) { return fmtMoney(valueAt(r, "saldo")); }, m_list);
    m_cards->setTitle([](const Json &r) { return cell(r, "nombre", QString()); });
    QList<CardDelegate::CardLine> lines;
    for (int i = 0; i < 5; ++i)
        lines.append({ QString(), [i](const Json &r) { return cardLines(r).value(i); } });
    m_cards->setOwnLines(lines);
    m_list->setItemDelegate(m_cards);

    m_content->addWidget(m_spinner);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_tableCard);
    m_content->addWidget(m_list);
    m_contentWidth = new WidthSwitch(m_content, { tablaDesde });
    connect(m_contentWidth, &WidthSwitch::wideChanged, this, [this] { showContent(); });
    bodyLayout->addWidget(m_content, 1);

    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { showContent(); });
    showContent();
    cargarReporte();
}

bool ClientesSaldoFavorScreen::filterInOneRow() const
{
    return m_filterLayout->direction() == QBoxLayout::LeftToRight;
}

void ClientesSaldoFavorScreen::arrangeFilter(bool oneRow)
{
    m_filterLayout->removeWidget(m_searchBox);
    m_filterLayout->removeWidget(m_generar);
    while (m_filterLayout->count() > 0)
        delete m_filterLayout->takeAt(0);
    m_filterLayout->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (oneRow) {
        m_searchBox->setFixedWidth(320);
        m_filterLayout->addWidget(m_searchBox, 0, Qt::AlignVCenter);
        m_filterLayout->addWidget(m_generar, 0, Qt::AlignBottom);
        m_filterLayout->addStretch(1);
    } else {
        m_searchBox->setMinimumWidth(0);
        m_searchBox->setMaximumWidth(QWIDGETSIZE_MAX);
        m_filterLayout->addWidget(m_searchBox);
        m_filterLayout->addWidget(m_generar);
    }
}

void ClientesSaldoFavorScreen::cargarReporte()
{
    m_generar->setEnabled(false);
    m_loader.run(saldoFavorFetch(m_service, m_search->text()), [this](Outcome<Json> outcome) {
        std::optional<Reporte> reporte;
        if (outcome.ok())
            reporte = readReporte(outcome.get());
        if (reporte) {
            m_rows = reporte->rows;
            m_resumen = reporte->resumen;
        } else {
            m_rows = Json::array();
            m_resumen = Json::object();
            ToastService::show(this, errorCarga, ToastKind::Plain);
        }
        m_model->setRows(m_rows);
        showContent();
    });
}

void ClientesSaldoFavorScreen::showContent()
{
    const bool busy = m_loader.isBusy();
    m_generar->setEnabled(!busy);
    m_clientes->setText(totalClientes(m_resumen));
    m_saldo->setText(totalSaldo(m_resumen));
    if (busy)
        m_content->setCurrentWidget(m_spinner);
    else if (m_model->rowCount() == 0)
        m_content->setCurrentWidget(m_empty);
    else
        m_content->setCurrentWidget(m_contentWidth->isWide() ? m_tableCard : static_cast<QWidget *>(m_list));
}

void ClientesSaldoFavorScreen::styleHeader()
{
    const QColor secondary = palette().color(QPalette::Link);
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: %1; color: white; font-weight: 700; border: none; "
                       "padding: 6px; }")
            .arg(secondary.name()));
}

void ClientesSaldoFavorScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_table)
        styleHeader();
}
