#include "screens/ventas/ruta_delivery_screen.h"

#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "documents/ruta_delivery_pdf.h"
#include "screens/ventas/action_steps.h"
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

QCoro::Task<Json> fetchReply(std::shared_ptr<VentasService> ventas, qint64 ventaId)
{
    if (!ventas)
        throw PlainError(QStringLiteral("No hay servicio de ventas"));
    co_return co_await ventas->obtenerFactura(ventaId);
}

// The logo, held with its loader until it has answered; none when it
// cannot be had (nothing is shown in its place).
QCoro::Task<std::optional<QImage>> fetchLogo(
    std::function<QCoro::Task<std::optional<QImage>>(Json)> loadLogo, Json empresa)
{
    try {
        co_return co_await loadLogo(std::move(empresa));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QByteArray> failedBuild(QString reason)
{
    throw PlainError(reason);
    co_return QByteArray();
}

QCoro::Task<ShareOutcome> shareFile(std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString fileName)
{
    co_return co_await platform->share(std::move(bytes), std::move(fileName), QStringLiteral("image/png"));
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
    loadVenta();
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

void RutaDeliveryScreen::actionFailed(const QString &prefix, const std::exception_ptr &error)
{
    ToastService::show(this, prefix + printedText(error), ToastFlags { .error = true });
    emit actionFinished();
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
        connect(m_printButton, &QToolButton::clicked, this, [this] { print(); });
        connect(m_shareButton, &QToolButton::clicked, this, [this] { shareImage(); });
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
        QStringLiteral("No se pudo cargar la venta"), [this] { loadVenta(); });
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
    m_loading = true;
    m_error = false;
    m_logoRequest.drop();
    showState();
    const action_steps::Next next = action_steps::makeNext();
    auto load = launchLatest(
        this, m_loadRequest, fetchReply(m_deps.sources.ventas, m_ventaId), [this, next](Outcome<Json> outcome) {
            const Json reply = outcome.ok() ? outcome.get() : Json();
            const Json &venta = valueAt(reply, "venta");
            if (!venta.is_object()) {
                m_error = true;
                m_loading = false;
                showState();
                emit loadFinished();
                emit actionFinished();
                return;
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
            emit actionFinished();
            *next = loadLogo();
        });
    return action_steps::thenNext(std::move(load), next);
}

QCoro::Task<void> RutaDeliveryScreen::loadLogo()
{
    QCoro::Task<std::optional<QImage>> logo = m_logoUrl && m_deps.sources.loadLogo
        ? fetchLogo(m_deps.sources.loadLogo, m_empresa.value_or(Json::object()))
        : []() -> QCoro::Task<std::optional<QImage>> { co_return std::nullopt; }();
    return launchLatest(this, m_logoRequest, std::move(logo), [this](Outcome<std::optional<QImage>> outcome) {
        const std::optional<QImage> &picture = outcome.get();
        if (m_logo && picture && !picture->isNull()) {
            const qreal ratio = devicePixelRatioF();
            QPixmap pixmap
                = QPixmap::fromImage(picture->scaledToWidth(qRound(logoWidth * ratio), Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            m_logo->setPixmap(pixmap);
            m_logo->setContentsMargins(0, 0, 0, 8);
            m_logo->setVisible(true);
        }
        emit logoFinished();
        emit actionFinished();
    });
}

QCoro::Task<QByteArray> RutaDeliveryScreen::buildPdfCarta() const
{
    if (!m_venta)
        return failedBuild(QStringLiteral("La venta no está cargada"));
    return buildRutaDeliveryPdfCarta(*m_venta, m_empresa.value_or(Json::object()), m_deps.sources);
}

QCoro::Task<void> RutaDeliveryScreen::print()
{
    if (!isLoaded())
        return action_steps::nothing();
    const QString prefix = QStringLiteral("Error al imprimir: ");
    const QString jobName = QStringLiteral("ruta_delivery_") + QString::number(m_ventaId);
    const action_steps::Next next = action_steps::makeNext();
    // The dialog opens only while the screen is there.
    auto build = launchGuarded(this, buildPdfCarta(), [this, next, prefix, jobName](Outcome<QByteArray> outcome) {
        if (!outcome.ok()) {
            actionFailed(prefix, outcome.error());
            return;
        }
        *next = launchGuarded(this, action_steps::printDialog(m_deps.platform, outcome.get(), jobName),
            [this, prefix](Outcome<bool> printed) {
                if (!printed.ok()) {
                    actionFailed(prefix, printed.error());
                    return;
                }
                emit actionFinished();
            });
    });
    return action_steps::thenNext(std::move(build), next);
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
        return action_steps::nothing();
    const QString prefix = QStringLiteral("Error al compartir: ");
    QByteArray png;
    try {
        if (!m_deps.platform)
            throw PlainError(QStringLiteral("No hay dónde compartir"));
        png = captureSheetPng();
    } catch (...) {
        actionFailed(prefix, std::current_exception());
        return action_steps::nothing();
    }
    return launchGuarded(this, shareFile(m_deps.platform, std::move(png), shareFileName()),
        [this, prefix](Outcome<ShareOutcome> outcome) {
            if (!outcome.ok()) {
                actionFailed(prefix, outcome.error());
                return;
            }
            emit actionFinished();
        });
}
