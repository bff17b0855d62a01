/*
 * Shows one stored purchase with its proof file and, for a session with the permission, the
 * command to void it. The constructor builds all widgets once and then calls load(), which fetches
 * the purchase and passes it to display(). m_compra holds the purchase on show and is empty after
 * a failed load; the proof button and showAnularModal() both check it before acting. A voiding
 * that reports back leads to the purchase list.
 */
#include "screens/compras/ver_compra_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/compras/anular_compra.h"
#include "services/compras_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Taking the shared pointer by value keeps the service alive for as long as the request is
// pending.
QCoro::Task<Json> obtener(std::shared_ptr<ComprasService> service, qint64 id)
{
    co_return co_await service->obtenerCompra(id);
}

} // namespace

// The permission is read once, here, and the session pointer is not kept. A null session counts as
// having no permission.
VerCompraScreen::VerCompraScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client,
    const AuthService *session, qint64 id, Navigator nav, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_client(std::move(client))
    , m_platform(std::move(platform))
    , m_id(id)
    , m_nav(std::move(nav))
    , m_mayAnular(session && session->hasPermission(QStringLiteral("compras.anular")))
{
    setObjectName(QStringLiteral("VerCompraScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QStringLiteral("Detalle de la Compra"), this);
    m_bar->setBackAction([nav = m_nav] { nav.back(QStringLiteral("/compras")); });
    m_anular = m_bar->addCommand(QStringLiteral("cancel"), QStringLiteral("Anular compra"), QStringLiteral("anular"));
    // Hidden until display() knows the purchase and can decide whether voiding applies.
    m_anular->setVisible(false);
    connect(m_anular, &QAction::triggered, this, [this] { showAnularModal(); });
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { load(); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(16, 16, 16, 16);
    m_card = new DetailCard;
    auto *cardLayout = qobject_cast<QBoxLayout *>(m_card->layout());
    auto *head = new QWidget;
    auto *headLayout = new QBoxLayout(QBoxLayout::LeftToRight, head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("heading"));
    style_roles::apply(m_heading, StyleRole::Title);
    m_comprobante = new QPushButton(
        material_icons::themedIcon(QStringLiteral("picture_as_pdf")), QStringLiteral("Ver comprobante"));
    m_comprobante->setObjectName(QStringLiteral("verComprobante"));
    headLayout->addWidget(m_heading, 1);
    headLayout->addWidget(m_comprobante, 0, Qt::AlignLeft);
    // From 600 px the heading and the button share a row, below it the button goes under.
    auto *widths = new WidthSwitch(head, { 600 });
    const auto arrange = [headLayout](bool wide) {
        headLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    };
    // Called once by hand because wideChanged reports only later changes; without it the first
    // layout would ignore the current width.
    arrange(widths->isWide());
    // With head as the context object, the connection ends when head is destroyed, so the lambda
    // never touches a deleted layout.
    connect(widths, &WidthSwitch::wideChanged, head, arrange);
    // The heading goes in as the card's first item. If the card's layout is no box layout the cast
    // gives null, and the heading is placed in the page body, above the card that is added next.
    if (cardLayout)
        cardLayout->insertWidget(0, head);
    else
        body->addWidget(head);
    body->addWidget(m_card);
    auto *volver = new QPushButton(material_icons::themedIcon(QStringLiteral("arrow_back")), QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    volver->setToolTip(QStringLiteral("Volver"));
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.back(QStringLiteral("/compras")); });
    body->addWidget(volver, 0, Qt::AlignLeft);
    body->addStretch(1);
    scroll->setWidget(page);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);

    connect(m_comprobante, &QPushButton::clicked, this, [this] {
        // The proof's path comes from the loaded purchase, so a click does nothing while there is
        // none or its path is empty.
        if (m_compra && !m_compra->comprobante.isEmpty())
            launchGuarded(this,
                showComprobanteViewerDialog(
                    this, m_client, m_compra->comprobante, QStringLiteral("Comprobante"), m_platform),
                [](Outcome<void>) {});
    });
    // Comes last because load() and display() use the stack, the command, the heading and the card
    // created above.
    load();
}

void VerCompraScreen::load()
{
    m_stack->showLoading();
    // During a reload the command is hidden again, and it stays hidden if that load fails.
    m_anular->setVisible(false);
    m_loader.run(obtener(m_service, m_id), [this](Outcome<Json> outcome) {
        // A null pointer here means the request succeeded; a failure found later while reading the
        // reply is stored in the same variable.
        std::exception_ptr failure = outcome.ok() ? nullptr : outcome.error();
        if (!failure) {
            // Turning the reply into a purchase can raise as well. Catching it here sends an
            // unusable reply down the same path as a failed request, instead of letting the
            // exception leave the callback.
            try {
                display(compras::detalleOf(outcome.get()));
                return;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Dropping the purchase makes the proof button and showAnularModal() do nothing after a
        // failure. The toast carries the reason, while the page shows a fixed text with the retry.
        m_compra.reset();
        ToastService::show(this, failure_report::errorAl(QStringLiteral("cargar compra"), failure), { .error = true });
        m_stack->showFailed(QStringLiteral("Compra no encontrada"));
    });
}

void VerCompraScreen::display(const compras::Detalle &compra)
{
    m_compra = compra;
    // Id 12 gives "Compra #12"; a purchase without an id shows just "Compra #".
    m_heading->setText(QStringLiteral("Compra #") + (compra.id ? QString::number(*compra.id) : QString()));
    m_comprobante->setVisible(!compra.comprobante.isEmpty());
    // The rows of an earlier load are removed first, otherwise a retry would list them twice.
    m_card->clear();
    m_card->addRow(QStringLiteral("Fecha"), compra.fecha);
    m_card->addRow(QStringLiteral("Proveedor"), compra.proveedor);
    m_card->addRow(QStringLiteral("Sucursal"), compra.sucursal);
    m_card->addRow(QStringLiteral("Total"), compra.total);
    // A voided purchase is not voided again.
    m_anular->setVisible(m_mayAnular && compra.id.has_value());
    // Permission and id decide whether the command is seen, the voided state only whether it can
    // be used. A voided purchase thus keeps a greyed command whose tooltip gives the reason.
    m_anular->setEnabled(!compra.anulada);
    m_anular->setToolTip(compra.anulada ? QStringLiteral("Compra anulada") : QStringLiteral("Anular compra"));
    m_stack->showContent();
}

VentaAccionDialog *VerCompraScreen::showAnularModal()
{
    // Every condition is checked again here, independently of the command's state, and the id is
    // dereferenced below on the strength of this check. The caller gets null when no dialog opens.
    if (!m_compra || !m_compra->id || m_compra->anulada || !m_mayAnular)
        return nullptr;
    compras::AnularTexts texts;
    texts.notice = QStringLiteral("Esta acción marcará la compra como Anulada y revertirá inventario en el backend.");
    texts.success = QStringLiteral("Compra anulada");
    return compras::showAnularModal(
        this, m_service, *m_compra->id, texts, [this](const document_list::AnularOutcome &outcome) {
            // An outcome marked unknown is shown without the success style, yet the purchase list
            // opens in both cases.
            ToastService::show(this, outcome.message, { .success = !outcome.unknown });
            m_nav.replace(QStringLiteral("/compras"));
        });
}
