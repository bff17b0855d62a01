/*
 * Shows the assistant's state as four cards: the quota with its two buttons, the report, the
 * priority customers and the goals. All of them are drawn from m_state by render(). cargarEstado()
 * replaces that state with what the backend holds, while generarReporte() merges a new report into
 * it. m_loader's busy state switches the whole page to a spinner, whereas m_generating only
 * changes the generate button, so the cards stay readable while a report is being made.
 */
#include "screens/negocio/negocio_inteligente_screen.h"

#include "core/guarded_launch.h"
#include "data/api_error.h"
#include "data/write_outcome.h"
#include "screens/negocio/goal_bar.h"
#include "screens/negocio/negocio_inteligente_state.h"
#include "services/negocio_inteligente_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace negocio;

namespace {

// Unwraps the loaded value, so the screen handles a plain Json. The service pointer is taken by
// value to stay alive across the suspension.
QCoro::Task<Json> asistenteEstado(std::shared_ptr<NegocioInteligenteService> service)
{
    const Loaded<Json> estado = co_await service->obtenerEstado();
    co_return estado.value;
}

QCoro::Task<Json> asistenteGenerar(std::shared_ptr<NegocioInteligenteService> service)
{
    co_return co_await service->generarReporte();
}

// A card with its bold title; its lines go into `content`.
QFrame *asistenteCard(const QString &title, const QString &name, QVBoxLayout *&content)
{
    // The card comes back without a parent and belongs to the layout it is added to. `content` is
    // overwritten with the card's own layout, so the caller's pointer is valid only after the
    // call.
    auto *card = new QFrame;
    card->setObjectName(name);
    style_roles::apply(card, StyleRole::Card);
    content = new QVBoxLayout(card);
    content->setContentsMargins(14, 12, 14, 12);
    content->setSpacing(8);
    // Without a title the layout starts out empty; with one, the heading is item 0, which the fill
    // methods keep by passing 1 to asistenteClear().
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title);
        heading->setObjectName(name + QStringLiteral("Title"));
        style_roles::apply(heading, StyleRole::Title);
        QFont font = heading->font();
        font.setPointSizeF(font.pointSizeF() * 1.15);
        heading->setFont(font);
        content->addWidget(heading);
    }
    return card;
}

// Empties a card's lines, keeping its title (the first item) when it has one.
void asistenteClear(QVBoxLayout *layout, int keep)
{
    while (layout->count() > keep) {
        // Taking at the same index each time works because the later items move up. Only widgets
        // are deleted along with their item, so whatever goes into a card must be a widget; a bare
        // nested layout would leave its labels behind.
        QLayoutItem *item = layout->takeAt(keep);
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

// Makes a wrapping label whose text can be selected. Plain format is set explicitly, as QLabel
// would otherwise guess and could render a customer's or goal's name as markup. Strong stands for
// the label's unstyled look, so no role is applied for it.
QLabel *asistenteText(const QString &text, StyleRole role = StyleRole::Strong)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    if (role != StyleRole::Strong)
        style_roles::apply(label, role);
    return label;
}

// A transparent icon the size of the button's own, behind the turning ring.
QIcon asistenteBlankIcon()
{
    QPixmap blank(18, 18);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

// Builds the page from top to bottom, connects the loader, draws once from the initial state and
// then starts the first load. render() uses the three card layouts and the button's parts, so
// everything must exist before it is called.
NegocioInteligenteScreen::NegocioInteligenteScreen(
    std::shared_ptr<NegocioInteligenteService> service, const AuthService *auth, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(navigator))
    , m_canGenerate(negocio::canGenerate(auth))
{
    setObjectName(QStringLiteral("NegocioInteligenteScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Negocio Inteligente"), this);
    m_refresh = standard_actions::make(StandardCommand::Actualizar, this);
    m_refresh->setToolTip(QStringLiteral("Actualizar"));
    connect(m_refresh, &QAction::triggered, this, [this] { cargarEstado(); });
    bar->addAction(m_refresh);
    layout->addWidget(bar);

    m_stack = new QStackedWidget;
    m_spinner = busy_indicator::page(QStringLiteral("asistenteBusy"));
    m_stack->addWidget(m_spinner);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("asistenteBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cards = new QWidget;
    auto *cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(12, 12, 12, 12);
    cardsLayout->setSpacing(10);
    scroll->setWidget(cards);
    m_scroll = scroll;
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    // The quota and the two buttons.
    QVBoxLayout *quota = nullptr;
    cardsLayout->addWidget(asistenteCard(QString(), QStringLiteral("quotaCard"), quota));
    // Left empty here; render() sets the line from m_state, also after each load and each
    // generation.
    m_quota = asistenteText(QString());
    m_quota->setObjectName(QStringLiteral("quotaLine"));
    quota->addWidget(m_quota);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_generar = new QPushButton(material_icons::themedIcon(QStringLiteral("bolt"), QPalette::ButtonText, 18),
        QStringLiteral("Generar reporte IA"));
    m_generar->setObjectName(QStringLiteral("generarReporte"));
    style_roles::apply(m_generar, StyleRole::PrimaryButton);
    // Kept so that render() can put the bolt back after it has shown the blank icon during a
    // generation.
    m_generarIcon = m_generar->icon();
    // The ring is a child of the button and lies over it outside any layout, so it has to be
    // placed by hand. The position given here is provisional, since render() sets the final one.
    m_ring = new BusyRing(QStringLiteral("generandoRing"), QColor(Qt::white), m_generar, 16);
    m_ring->move(10, 0);
    m_ring->hide();
    connect(m_generar, &QPushButton::clicked, this, [this] { generarReporte(); });
    m_metas = new QPushButton(material_icons::themedIcon(QStringLiteral("track_changes"), QPalette::ButtonText, 18),
        QStringLiteral("Administrar metas"));
    m_metas->setObjectName(QStringLiteral("administrarMetas"));
    style_roles::apply(m_metas, StyleRole::OutlineButton);
    // The lambda carries its own copy of the navigator and does not depend on the screen's member.
    connect(m_metas, &QPushButton::clicked, this,
        [nav = m_nav] { nav.replace(QStringLiteral("/negocio-inteligente/metas")); });
    flow->addWidget(m_generar);
    flow->addWidget(m_metas);
    quota->addWidget(buttons);
    m_sinPermiso = asistenteText(sinPermisoGenerar, StyleRole::Warning);
    m_sinPermiso->setObjectName(QStringLiteral("sinPermiso"));
    // The note depends on the permission alone, which is fixed at construction, so render() never
    // touches it again.
    m_sinPermiso->setVisible(!m_canGenerate);
    quota->addWidget(m_sinPermiso);

    // The call itself sets m_report, through the reference parameter; the same goes for
    // m_customers and m_goals below.
    cardsLayout->addWidget(
        asistenteCard(QStringLiteral("Asistente de Crecimiento KORVA"), QStringLiteral("reportCard"), m_report));
    cardsLayout->addWidget(
        asistenteCard(QStringLiteral("Clientes prioritarios"), QStringLiteral("customersCard"), m_customers));
    cardsLayout->addWidget(asistenteCard(QStringLiteral("Resumen de metas"), QStringLiteral("goalsCard"), m_goals));
    cardsLayout->addStretch(1);

    // Has to come before cargarEstado(), or the spinner of the first load could be missed.
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { render(); });
    render();
    cargarEstado();
}

QWidget *NegocioInteligenteScreen::body() const
{
    return m_stack->currentWidget();
}

void NegocioInteligenteScreen::cargarEstado()
{
    // A failed load keeps the last state, so its cards come back under the error toast. An answer
    // that is not an object is replaced by an empty one, so m_state stays an object for the
    // functions that read it.
    m_loader.run(asistenteEstado(m_service), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            m_state = outcome.get().is_object() ? outcome.get() : Json::object();
        else
            ToastService::show(this, apiErrorMessage(outcome.error(), cargaFallback), ToastKind::Error);
        // Draws after the new state is stored, whatever order the loader's busy signal came in;
        // stateShown is emitted only then.
        render();
        emit stateShown();
    });
}

void NegocioInteligenteScreen::generarReporte()
{
    // One report at a time: a press while one is asked for sends nothing.
    if (!generationEnabled(m_state, m_canGenerate, m_generating))
        return;
    // Set before render(), which reads it to disable the button and start the ring. The same flag
    // makes the check above refuse a second press.
    m_generating = true;
    render();
    launchGuarded(this, asistenteGenerar(m_service), [this](Outcome<Json> outcome) {
        // Cleared before either branch, since both call render() and would otherwise leave the
        // button disabled with the ring turning.
        m_generating = false;
        if (outcome.ok()) {
            // The answer is merged into the present state and does not replace it, so no second
            // load is needed after a success.
            m_state = mergeGenerated(m_state, outcome.get());
            render();
            ToastService::show(this, generado, ToastKind::Success);
            emit stateShown();
            return;
        }
        // Refused or unknown, the quota shown must be the backend's again.
        const write_outcome::Told told = write_outcome::tell(outcome.error(),
            { QStringLiteral("el reporte pudo haberse generado"), QStringLiteral("el reporte de hoy") }, QString(),
            generacionFallback);
        ToastService::show(this, told.text, ToastKind::Error);
        // Gives the button its normal look back at once; the load that follows then replaces the
        // state.
        render();
        cargarEstado();
    });
}

// Brings every changing part of the page in line with m_state, m_generating and the loader. It
// only reads them, so calling it twice in a row does no harm. The cards are refilled even while
// the spinner covers them.
void NegocioInteligenteScreen::render()
{
    const bool busy = m_loader.isBusy();
    m_refresh->setEnabled(!busy);
    m_stack->setCurrentWidget(busy ? m_spinner : m_scroll);
    m_quota->setText(quotaLine(m_state));
    m_generar->setEnabled(generationEnabled(m_state, m_canGenerate, m_generating));
    // The window's text colour would draw the bolt dark on the filled button.
    m_generar->setIcon(m_generating ? asistenteBlankIcon() : m_generarIcon);
    // Centres the ring vertically: in a button 36 high, a ring of 16 is placed at 10. It is worked
    // out on each call because the button's height can change once it is laid out.
    m_ring->move(12, (m_generar->height() - m_ring->height()) / 2);
    m_ring->setVisible(m_generating);
    m_ring->setRunning(m_generating);
    fillReport();
    fillCustomers();
    fillGoals();
}

void NegocioInteligenteScreen::fillReport()
{
    // Keeps the heading and drops the rest, including the text shown when there was no report.
    asistenteClear(m_report, 1);
    const ReportView report = reportOf(m_state);
    if (report.empty) {
        m_report->addWidget(asistenteText(sinReporte, StyleRole::Muted));
        return;
    }
    auto *contenido = asistenteText(QString());
    contenido->setObjectName(QStringLiteral("reportContent"));
    // Plain text with a line height of 1.35 times the font's.
    contenido->setTextFormat(Qt::RichText);
    // The escaping must come before the line breaks are put in, or the break tags would be escaped
    // too and show up as text. Escaping also keeps a "<" in the report from being read as markup.
    // The percent sign of the line height is no placeholder for arg(), as no digit follows it.
    contenido->setText(QStringLiteral("<div style=\"line-height: 135%;\">%1</div>")
                           .arg(report.contenido.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    m_report->addWidget(contenido);
    m_report->addWidget(asistenteText(report.generadoLine, StyleRole::Muted));
}

void NegocioInteligenteScreen::fillCustomers()
{
    asistenteClear(m_customers, 1);
    const QList<PriorityCustomer> customers = priorityCustomers(m_state);
    if (customers.isEmpty()) {
        m_customers->addWidget(asistenteText(sinClientes, StyleRole::Muted));
        return;
    }
    for (const PriorityCustomer &c : customers) {
        // Icon and texts sit inside one row widget, so asistenteClear() removes the whole customer
        // by deleting that single widget.
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("priorityCustomer"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel;
        icon->setObjectName(c.vip ? QStringLiteral("vipMark") : QStringLiteral("priorityMark"));
        // VIP customers get a gold badge, the others a priority mark in the danger colour. The
        // object name set above differs in the same way, so the two kinds can be told apart
        // without looking at the pixmap.
        const QColor ink = c.vip ? QColor(0xFF, 0xD7, 0x00) : style_roles::color(style_roles::Tone::Danger);
        icon->setPixmap(
            material_icons::icon(c.vip ? QStringLiteral("workspace_premium") : QStringLiteral("priority_high"), ink, 22)
                .pixmap(22, 22));
        icon->setAlignment(Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(asistenteText(c.name));
        texts->addWidget(asistenteText(c.line, StyleRole::Muted));
        line->addWidget(icon);
        line->addLayout(texts, 1);
        m_customers->addWidget(row);
    }
}

void NegocioInteligenteScreen::fillGoals()
{
    asistenteClear(m_goals, 1);
    const QList<GoalSummary> goals = goalsSummary(m_state);
    if (goals.isEmpty()) {
        m_goals->addWidget(asistenteText(sinMetas, StyleRole::Muted));
        return;
    }
    // Each goal adds three items straight to the card: name, bar and line. Two goals therefore
    // make seven items with the heading, and the next clearing takes away six.
    for (const GoalSummary &g : goals) {
        auto *name = asistenteText(g.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        m_goals->addWidget(name);
        m_goals->addWidget(new GoalBar(g.fraction, g.tone, 6));
        m_goals->addWidget(asistenteText(g.line, StyleRole::Muted));
    }
}

// Collects the texts as displayed, from the report, the customers and the goals in that order,
// headings included. The quota card is not part of it. The report's entry is the rich text with
// its markup, since text() returns what was set.
QStringList NegocioInteligenteScreen::cardTexts() const
{
    QStringList texts;
    for (QVBoxLayout *card : { m_report, m_customers, m_goals }) {
        for (int i = 0; i < card->count(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(card->itemAt(i)->widget()))
                texts.append(label->text());
            else if (QWidget *widget = card->itemAt(i)->widget()) {
                // Reached for items that are not labels themselves, such as a customer's row. The
                // check for empty text leaves out the icon labels, which hold only a pixmap.
                for (QLabel *label : widget->findChildren<QLabel *>())
                    if (!label->text().isEmpty())
                        texts.append(label->text());
            }
        }
    }
    return texts;
}
