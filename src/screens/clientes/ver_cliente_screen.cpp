/*
 * Builds the read-only view of one customer once and fills it from a single read. The constructor
 * lays out a load stack around two pages, the details and "Cliente no encontrado", wires the
 * actions and ends with load(). The reply, good or bad, goes through display(), which keeps the
 * record in m_cliente, picks the page and decides which actions are offered. The photo action
 * reads m_cliente later, while the balance log and the edit form go by m_id.
 */
#include "screens/clientes/ver_cliente_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/clientes/clientes_state.h"
#include "screens/common/comprobante_viewer.h"
#include "screens/common/history_dialog.h"
#include "services/clientes_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace clientes;

VerClienteScreen::VerClienteScreen(
    std::shared_ptr<ClientesService> service, AuthService *session, qint64 id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_session(session)
    , m_id(id)
    , m_nav(std::move(nav))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Detalle del Cliente"), this);
    bar->setBackAction([this] { m_nav.replace(QStringLiteral("/clientes")); });
    m_bitacora
        = bar->addCommand(QStringLiteral("history"), QStringLiteral("Bitácora de saldo"), QStringLiteral("bitacora"));
    m_editar = bar->addCommand(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editar"));
    // Both stay hidden until display() has a record with an id; editing also needs the permission.
    m_bitacora->setVisible(false);
    m_editar->setVisible(false);
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    auto *pages = new QStackedWidget;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    m_foto = new NetworkImage(ImageLoader());
    m_foto->setFixedBox(QSize(160, 160));
    m_foto->setCornerRadius(8);
    column->addWidget(m_foto, 0, Qt::AlignHCenter);
    // The heading and "Ver foto": at the two ends of one line from 600 on,
    // the button under the heading below.
    auto *headingRow = new QWidget;
    headingRow->setObjectName(QStringLiteral("headingRow"));
    auto *headingLayout = new QBoxLayout(QBoxLayout::TopToBottom, headingRow);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("clienteHeading"));
    style_roles::apply(m_heading, StyleRole::Title);
    auto *verFoto = new QPushButton(QStringLiteral("Ver foto"));
    verFoto->setObjectName(QStringLiteral("verFotoButton"));
    verFoto->setIcon(material_icons::themedIcon(QStringLiteral("image"), QPalette::ButtonText, 18));
    // The action holds the state and the button follows it: a click triggers the action, and each
    // change of the action copies its visibility to the button. The connection has to exist before
    // the action is hidden below, or the button would stay visible.
    m_verFoto = new QAction(QStringLiteral("Ver foto"), this);
    connect(verFoto, &QPushButton::clicked, m_verFoto, &QAction::trigger);
    connect(m_verFoto, &QAction::changed, verFoto, [this, verFoto] { verFoto->setVisible(m_verFoto->isVisible()); });
    // Offered once a customer with a photo has been read.
    m_verFoto->setVisible(false);
    headingLayout->addWidget(m_heading);
    headingLayout->addWidget(verFoto, 0, Qt::AlignLeft);
    column->addWidget(headingRow);
    auto *headingWidth = new WidthSwitch(headingRow, { 600 });
    const auto arrangeHeading = [headingLayout, verFoto](bool wide) {
        headingLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The layout finds the button only once it has been added, so this must not run before the
        // addWidget() calls above.
        headingLayout->setAlignment(verFoto, wide ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft);
    };
    connect(headingWidth, &WidthSwitch::wideChanged, this, arrangeHeading);
    // Applies the width of the moment, without waiting for the switch to report a change.
    arrangeHeading(headingWidth->isWide());
    m_card = new DetailCard(QString());
    column->addWidget(m_card);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    connect(volver, &QPushButton::clicked, this, [this] { m_nav.replace(QStringLiteral("/clientes")); });
    column->addWidget(volver, 0, Qt::AlignLeft);
    column->addStretch();
    scroll->setWidget(body);
    // The order of insertion matters: display() selects page 0 for the details and page 1 for the
    // missing customer.
    pages->addWidget(scroll);
    m_notFound = new QLabel(QStringLiteral("Cliente no encontrado"));
    m_notFound->setAlignment(Qt::AlignCenter);
    pages->addWidget(m_notFound);
    m_stack->setContent(pages);
    layout->addWidget(m_stack, 1);

    // The history is requested anew at each click, by the id the screen was opened with.
    connect(m_bitacora, &QAction::triggered, this, [this] {
        HistoryDialog::show(
            this, m_service->listarHistorial(QString::number(m_id)), QStringLiteral("Bitácora de saldo del cliente"));
    });
    connect(m_editar, &QAction::triggered, this,
        [this] { m_nav.replace(QStringLiteral("/clientes/editar/") + QString::number(m_id)); });
    // The stored name as it is: the viewer builds its address by its own rule.
    connect(m_verFoto, &QAction::triggered, this, [this] {
        // Named first: the coroutine takes copies of lvalues.
        const QString foto = readString(valueAt(m_cliente, "foto"));
        // m_platform is read at the click, so setPrintPlatform() can be called after construction;
        // until then it is null.
        const QString title = QStringLiteral("Foto del cliente");
        launchGuarded(this, showComprobanteViewerDialog(this, m_service->client(), foto, title, m_platform),
            [](Outcome<void>) {});
    });
    // Comes last because showLoading() and display() use the widgets created above.
    load();
}

// A failed read displays a null record, so the not-found page stands under the toast.
// showContent() runs on both paths; otherwise the loading page would stay after an error.
void VerClienteScreen::load()
{
    m_stack->showLoading();
    launchGuarded(this, m_service->obtenerCliente(m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar cliente: "), outcome.error());
            display(Json());
        } else {
            display(asStringKeyedMap(outcome.get()));
        }
        m_stack->showContent();
    });
}

void VerClienteScreen::display(const Json &cliente)
{
    // Kept as a member because "Ver foto" reads it long after the reply is gone. Whatever is not
    // an object becomes null, so the rest has just two cases to handle.
    m_cliente = cliente.is_object() ? cliente : Json();
    // addWidget() made the stacked widget the label's parent; the cast holds only while m_notFound
    // sits directly in that stack.
    auto *pages = static_cast<QStackedWidget *>(m_notFound->parentWidget());
    const bool found = m_cliente.is_object();
    pages->setCurrentIndex(found ? 0 : 1);
    // A record without an id still shows its details, but offers neither the balance log nor the
    // edit form.
    const bool hasId = found && !valueAt(m_cliente, "id").is_null();
    m_bitacora->setVisible(hasId);
    // A null session counts as having no permission.
    m_editar->setVisible(hasId && m_session && m_session->hasPermission(QStringLiteral("clientes.editar")));
    // The card keeps its earlier rows here, which is harmless to the display because page 1 covers
    // them.
    if (!found) {
        m_verFoto->setVisible(false);
        return;
    }
    const QString foto = readString(valueAt(m_cliente, "foto"));
    m_foto->setStoredName(foto);
    m_verFoto->setVisible(!foto.isEmpty());

    // The rows are added anew on each call, so the earlier ones go first.
    m_card->clear();
    m_heading->setText(QStringLiteral("Cliente #") + readString(valueAt(m_cliente, "id")));
    const auto row = [this](const QString &label, const char *key) { m_card->addRow(label, cellText(m_cliente, key)); };
    row(QStringLiteral("Nombre"), "nombre");
    row(QStringLiteral("DNI"), "dni");
    row(QStringLiteral("Tipo DNI"), "tipo_dni");
    row(QStringLiteral("Email"), "email");
    row(QStringLiteral("Teléfono"), "telefono");
    row(QStringLiteral("Tipo Cliente"), "tipo_cliente");
    row(QStringLiteral("RTN"), "rtn");
    // Passes its own fallback text, so missing points read "0".
    m_card->addRow(QStringLiteral("Puntos"), cellText(m_cliente, "puntos", QStringLiteral("0")));
    // Three cases: a null balance shows as money(0); a number, or text that parses as one, is
    // formatted, so 150.5 and "150.5" look alike; other text is shown as it came.
    const Json &saldo = valueAt(m_cliente, "saldo");
    QString saldoText = money(0);
    if (!saldo.is_null()) {
        // The explicit optional gives both branches of the conditional the same type.
        const auto n = saldo.is_number() ? std::optional(saldo.get<double>()) : parseDoubleText(readString(saldo));
        saldoText = n ? money(*n) : readString(saldo);
    }
    m_card->addRow(QStringLiteral("Saldo a favor"), saldoText);
    m_card->addSection(QStringLiteral("Dirección Predeterminada"));
    // The street line is plain text, while country, department and city are nested records read
    // through their "name".
    const Json &dir = valueAt(m_cliente, "direccion_predeterminada");
    m_card->addRow(QStringLiteral("Dirección"), cellText(dir, "direccion"));
    m_card->addRow(QStringLiteral("País"), cellText(valueAt(dir, "pais"), "name"));
    m_card->addRow(QStringLiteral("Departamento"), cellText(valueAt(dir, "departamento"), "name"));
    m_card->addRow(QStringLiteral("Ciudad"), cellText(valueAt(dir, "ciudad"), "name"));
}
