#include "screens/ventas/ruta_delivery_screen.h"

#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "documents/ruta_delivery_pdf.h"
#include "services/document_logo_loader.h"
#include "services/ventas_service.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

constexpr qreal captureScale = 3;
constexpr int logoWidth = 160;
constexpr int addressMaxLines = 5;

QLabel *sheetLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Names and addresses come from the backend: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme::appFont(pixelSize, bold ? QFont::Bold : QFont::Normal));
    return label;
}

} // namespace

RutaDeliveryScreen::RutaDeliveryScreen(qint64 ventaId, RutaDeliveryScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_ventaId(ventaId)
    , m_deps(std::move(deps))
{
    m_stack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_loadingPage = screen_parts::loadingPage(QStringLiteral("loadingIndicator"), 160);
    m_stack->addWidget(m_loadingPage);
    buildFailurePage();

    showState();
    runAction([this] { return loadVenta(); });
}

RutaDeliveryScreen::~RutaDeliveryScreen() = default;

QString RutaDeliveryScreen::titleText() const
{
    return m_title ? m_title->text() : QString();
}

QString RutaDeliveryScreen::shareFileName() const
{
    // The route's integer, never a text of the reply: the name reaches the
    // file system.
    return QStringLiteral("ruta_delivery_") + QString::number(m_ventaId) + QStringLiteral(".png");
}

void RutaDeliveryScreen::runAction(std::function<QCoro::Task<void>()> action)
{
    // Every action reports its own failure; only its end is left to say.
    screen_parts::launchGuarded(this, std::move(action), [this](std::exception_ptr) { emit actionFinished(); });
}

QWidget *RutaDeliveryScreen::titleBar(const QString &title, bool withActions)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 0);
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("rutaTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(theme::appBarTitleFont());
    auto action = [bar](const QString &name, const QString &icon, const QString &tip) {
        QToolButton *button = screen_parts::appBarButton(icon, tip, name, bar);
        button->setAccessibleName(tip);
        return button;
    };
    if (withActions) {
        m_printButton
            = action(QStringLiteral("printButton"), QStringLiteral("print"), QStringLiteral("Imprimir hoja de ruta"));
        m_shareButton
            = action(QStringLiteral("shareButton"), QStringLiteral("share"), QStringLiteral("Compartir imagen"));
        connect(m_printButton, &QToolButton::clicked, this, [this] { runAction([this] { return print(); }); });
        connect(m_shareButton, &QToolButton::clicked, this, [this] { runAction([this] { return shareImage(); }); });
        // Balances the two actions so that the title stays centred.
        layout->addSpacing(m_printButton->sizeHint().width() + m_shareButton->sizeHint().width());
        layout->addWidget(m_title, 1);
        layout->addWidget(m_printButton);
        layout->addWidget(m_shareButton);
    } else {
        layout->addWidget(m_title, 1);
    }
    theme::followTheme(bar);
    return bar;
}

void RutaDeliveryScreen::buildFailurePage()
{
    m_failurePage = screen_parts::retryPage(titleBar(QStringLiteral("Hoja de ruta"), false),
        QStringLiteral("No se pudo cargar la venta"), [this] { runAction([this] { return loadVenta(); }); });
    m_stack->addWidget(m_failurePage);
}

void RutaDeliveryScreen::buildLoadedPage()
{
    if (m_loadedPage) {
        m_stack->removeWidget(m_loadedPage);
        m_loadedPage->deleteLater();
        m_loadedPage = nullptr;
        m_sheet = nullptr;
        m_logo = nullptr;
        m_printButton = nullptr;
        m_shareButton = nullptr;
    }
    const Json venta = m_venta.value_or(Json::object());
    const Json empresa = m_empresa.value_or(Json::object());
    const Json &cliente = valueAt(venta, "cliente");

    m_loadedPage = new QWidget;
    auto *pageLayout = new QVBoxLayout(m_loadedPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar(QStringLiteral("Ruta delivery #") + readString(valueAt(venta, "id")), true));

    auto *scroll = new QScrollArea(m_loadedPage);
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The sheet's texts wrap to the width; only the height ever scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scrolled = new QWidget;
    auto *centring = new QHBoxLayout(scrolled);
    centring->setContentsMargins(16, 16, 16, 16);

    auto *card = new QFrame(scrolled);
    card->setObjectName(QStringLiteral("sheetCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMaximumWidth(800);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);

    m_sheet = new QWidget(card);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    auto *sheet = new QVBoxLayout(m_sheet);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);

    m_logo = new QLabel(m_sheet);
    m_logo->setObjectName(QStringLiteral("sheetLogo"));
    m_logo->setVisible(false);
    sheet->addWidget(m_logo, 0, Qt::AlignLeft);

    auto addLabel = [this, sheet](const QString &name, const QString &text, int size, bool bold) {
        QLabel *label = sheetLabel(text, size, bold, m_sheet);
        label->setObjectName(name);
        sheet->addWidget(label);
        return label;
    };
    const QString razonSocial = readString(valueAt(empresa, "razon_social"));
    if (!razonSocial.isEmpty())
        addLabel(QStringLiteral("razonSocial"), razonSocial, 18, true);
    const QString sucursal = readString(valueAt(valueAt(venta, "sucursal"), "nombre"));
    if (!sucursal.isEmpty()) {
        sheet->addSpacing(2);
        addLabel(QStringLiteral("sucursal"), QStringLiteral("Sucursal: ") + sucursal, 16, false);
    }
    sheet->addSpacing(4);
    QLabel *fecha = addLabel(QStringLiteral("fecha"),
        QStringLiteral("Fecha: ") + ruta_delivery::formatDate(valueAt(venta, "updated_at")), 16, true);
    QPalette datePalette = fecha->palette();
    datePalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    fecha->setPalette(datePalette);
    sheet->addSpacing(24);
    addLabel(QStringLiteral("datosCliente"), QStringLiteral("Datos del cliente"), 16, true);
    sheet->addSpacing(4);
    addLabel(QStringLiteral("nombre"), QStringLiteral("Nombre: ") + readString(valueAt(cliente, "nombre")), 16, false);
    addLabel(
        QStringLiteral("telefono"), QStringLiteral("Teléfono: ") + readString(valueAt(cliente, "telefono")), 16, false);
    sheet->addSpacing(12);
    addLabel(QStringLiteral("direccionTitulo"), QStringLiteral("Dirección principal:"), 16, true);
    sheet->addSpacing(4);

    auto *addressBox = new QFrame(m_sheet);
    addressBox->setObjectName(QStringLiteral("addressBox"));
    addressBox->setStyleSheet(QStringLiteral("QFrame#addressBox { border: 1px solid #E0E0E0; }"));
    auto *boxLayout = new QVBoxLayout(addressBox);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    QLabel *address = sheetLabel(ruta_delivery::screenAddress(cliente), 16, false, addressBox);
    address->setObjectName(QStringLiteral("direccion"));
    address->setMaximumHeight(address->fontMetrics().lineSpacing() * addressMaxLines);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxLayout->addWidget(address);
    sheet->addWidget(addressBox);

    cardLayout->addWidget(m_sheet);
    centring->addStretch(1);
    centring->addWidget(card, 100, Qt::AlignTop);
    centring->addStretch(1);
    scroll->setWidget(scrolled);
    pageLayout->addWidget(scroll, 1);
    m_stack->addWidget(m_loadedPage);
}

void RutaDeliveryScreen::showState()
{
    if (m_loading)
        m_stack->setCurrentWidget(m_loadingPage);
    else if (!m_error && m_venta && m_loadedPage)
        m_stack->setCurrentWidget(m_loadedPage);
    else
        m_stack->setCurrentWidget(m_failurePage);
    // The title read by titleText() is the one of the page on show.
    if (QLabel *title = m_stack->currentWidget()->findChild<QLabel *>(QStringLiteral("rutaTitle")))
        m_title = title;
}

QCoro::Task<void> RutaDeliveryScreen::loadVenta()
{
    QPointer<RutaDeliveryScreen> self(this);
    const int generation = ++m_loadGeneration;
    m_loading = true;
    m_error = false;
    showState();

    const std::shared_ptr<VentasService> ventas = m_deps.sources.ventas;
    Json reply;
    bool failed = !ventas;
    if (ventas) {
        try {
            reply = co_await ventas->obtenerFactura(m_ventaId);
        } catch (...) {
            failed = true;
        }
    }
    if (!self || generation != m_loadGeneration)
        co_return;

    const Json &venta = valueAt(reply, "venta");
    if (failed || !venta.is_object()) {
        m_error = true;
        m_loading = false;
        showState();
        emit loadFinished();
        co_return;
    }
    const Json &empresa = valueAt(reply, "empresa");
    m_empresa = empresa.is_object() ? std::optional<Json>(empresa) : std::nullopt;
    m_venta = venta;
    const DocumentLogoLoader loader
        = m_deps.logoBaseUrl.isEmpty() ? DocumentLogoLoader() : DocumentLogoLoader(m_deps.logoBaseUrl);
    m_logoUrl = m_empresa ? loader.logoUrl(*m_empresa) : std::nullopt;
    m_loading = false;
    buildLoadedPage();
    showState();
    emit loadFinished();
    runAction([this] { return loadLogo(); });
}

QCoro::Task<void> RutaDeliveryScreen::loadLogo()
{
    QPointer<RutaDeliveryScreen> self(this);
    const int generation = m_loadGeneration;
    std::optional<QImage> logo;
    if (m_logoUrl && m_deps.sources.loadLogo) {
        try {
            logo = co_await m_deps.sources.loadLogo(m_empresa.value_or(Json::object()));
        } catch (...) {
            logo.reset(); // shows nothing in its place
        }
    }
    if (!self)
        co_return;
    if (generation == m_loadGeneration && m_logo && logo && !logo->isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap picture = QPixmap::fromImage(logo->scaledToWidth(qRound(logoWidth * ratio), Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        m_logo->setPixmap(picture);
        m_logo->setContentsMargins(0, 0, 0, 8);
        m_logo->setVisible(true);
    }
    emit logoFinished();
}

QCoro::Task<QByteArray> RutaDeliveryScreen::buildPdfCarta()
{
    if (!m_venta)
        throw PlainError(QStringLiteral("La venta no está cargada"));
    const QByteArray pdf
        = co_await buildRutaDeliveryPdfCarta(*m_venta, m_empresa.value_or(Json::object()), m_deps.sources);
    co_return pdf;
}

QCoro::Task<void> RutaDeliveryScreen::print()
{
    if (!isLoaded())
        co_return;
    QPointer<RutaDeliveryScreen> self(this);
    const std::shared_ptr<PrintPlatform> platform = m_deps.platform;
    const QString jobName = QStringLiteral("ruta_delivery_") + QString::number(m_ventaId);
    QString failure;
    try {
        const QByteArray pdf = co_await buildPdfCarta();
        if (!self)
            co_return;
        if (!platform)
            throw PlainError(QStringLiteral("No hay servicio de impresión"));
        co_await platform->showPrintDialog(pdf, jobName);
    } catch (...) {
        failure = printedText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        ToastService::show(this, QStringLiteral("Error al imprimir: ") + failure, ToastFlags { .error = true });
}

QByteArray RutaDeliveryScreen::captureSheetPng() const
{
    if (!m_sheet || m_sheet->size().isEmpty())
        throw PlainError(QStringLiteral("La hoja de ruta no está a la vista"));
    QPixmap picture(m_sheet->size() * captureScale);
    picture.setDevicePixelRatio(captureScale);
    picture.fill(m_sheet->palette().color(QPalette::Window));
    m_sheet->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.toImage().save(&buffer, "PNG"))
        throw PlainError(QStringLiteral("No se pudo codificar la imagen"));
    return png;
}

QCoro::Task<void> RutaDeliveryScreen::shareImage()
{
    if (!isLoaded())
        co_return;
    QPointer<RutaDeliveryScreen> self(this);
    const std::shared_ptr<PrintPlatform> platform = m_deps.platform;
    QString failure;
    try {
        if (!platform)
            throw PlainError(QStringLiteral("No hay dónde compartir"));
        const QByteArray png = captureSheetPng();
        co_await platform->share(png, shareFileName(), QStringLiteral("image/png"));
    } catch (...) {
        failure = printedText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        ToastService::show(this, QStringLiteral("Error al compartir: ") + failure, ToastFlags { .error = true });
}
