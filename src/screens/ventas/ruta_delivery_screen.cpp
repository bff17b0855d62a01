/*
 * Fetches one sale, lays it out as a sheet of labels and sends it out as a printed PDF or a shared
 * PNG. The constructor starts the load at once; its answer fills m_venta and m_empresa, builds the
 * page and then starts the logo, which is put into the page already on show. showState() turns the
 * loading flag, the error flag and the stored sale into what is visible, so it has to run after
 * they change. Printing works from the stored reply, while sharing draws the sheet widget itself;
 * both do nothing unless a sale is loaded and no load is running.
 */
#include "screens/ventas/ruta_delivery_screen.h"

#include "core/print_platform.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "documents/ruta_delivery_pdf.h"
#include "screens/common/action_steps.h"
#include "services/document_logo_loader.h"
#include "services/ventas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

constexpr qreal captureScale = 3;
// In logical pixels; loadLogo() multiplies it by the screen's pixel ratio.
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

// The service is taken by value, so the coroutine keeps it alive until the reply is there. As this
// is a coroutine, the missing service is raised inside the task and reaches the load's callback as
// a failed outcome.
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
    // Every exception ends here as "no logo", which is what lets loadLogo() read its outcome
    // without asking whether it failed.
    try {
        co_return co_await loadLogo(std::move(empresa));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QByteArray> failedBuild(QString reason)
{
    throw PlainError(reason);
    // Never reached, but it makes the function a coroutine: without it the error would be thrown
    // at the caller of buildPdfCarta() instead of being carried by the returned task.
    co_return QByteArray();
}

// Whatever the name says, the bytes are handed on as a PNG picture. The platform is held by value
// for as long as the sharing takes.
QCoro::Task<ShareOutcome> shareRoutePdf(std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString fileName)
{
    co_return co_await platform->share(std::move(bytes), std::move(fileName), QStringLiteral("image/png"));
}

} // namespace

RutaDeliveryScreen::RutaDeliveryScreen(qint64 ventaId, RutaDeliveryScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_ventaId(ventaId)
    , m_deps(std::move(deps))
    , m_loadLoader(new LatestLoader(this))
    , m_logoLoader(new LatestLoader(this))
{
    m_bar = new AppBar(QStringLiteral("Hoja de ruta"), this);
    // Its two commands stay buttons however narrow the window.
    m_bar->setWideWidth(0);
    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { loadVenta(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    // Needs the bar and the stack made above; it shows the loading view, as m_loading starts out
    // true.
    showState();
    // The returned task is let go: a QCoro task starts at once and runs on without being awaited.
    loadVenta();
}

RutaDeliveryScreen::~RutaDeliveryScreen() = default;

QString RutaDeliveryScreen::titleText() const
{
    return m_bar->title();
}

QString RutaDeliveryScreen::shareFileName() const
{
    // The route's integer, never a text of the reply: the name reaches the
    // file system.
    return QStringLiteral("ruta_delivery_") + QString::number(m_ventaId) + QStringLiteral(".png");
}

void RutaDeliveryScreen::actionFailed(const QString &prefix, const std::exception_ptr &error)
{
    failure_report::toastPrefixed(this, prefix, error);
    emit actionFinished();
}

void RutaDeliveryScreen::addCommands()
{
    // Made with the first loaded sheet: a sale never loaded offers nothing to print.
    if (m_printAction)
        return;
    m_printAction
        = m_bar->addCommand(QStringLiteral("print"), QStringLiteral("Imprimir hoja de ruta"), QStringLiteral("print"));
    m_shareAction
        = m_bar->addCommand(QStringLiteral("share"), QStringLiteral("Compartir imagen"), QStringLiteral("share"));
    standard_actions::bindShortcut(m_printAction, StandardCommand::Imprimir, this);
    m_printButton = m_bar->buttonFor(m_printAction);
    m_shareButton = m_bar->buttonFor(m_shareAction);
    m_printButton->setAccessibleName(m_printAction->text());
    m_shareButton->setAccessibleName(m_shareAction->text());
    connect(m_printAction, &QAction::triggered, this, [this] { print(); });
    connect(m_shareAction, &QAction::triggered, this, [this] { shareImage(); });
}

// Runs in the load's callback, after m_venta and m_empresa are set and before showState(), which
// reads the title, the commands and the content made here. The sheet and logo pointers are emptied
// first because they point into the page that is about to be replaced.
void RutaDeliveryScreen::buildLoadedPage()
{
    // A new load's sheet replaces the earlier one.
    m_sheet = nullptr;
    m_logo = nullptr;
    addCommands();
    const Json venta = m_venta.value_or(Json::object());
    const Json empresa = m_empresa.value_or(Json::object());
    const Json &cliente = valueAt(venta, "cliente");

    // Only stored here; showState() puts it on the bar.
    m_loadedTitle = QStringLiteral("Ruta delivery #") + readString(valueAt(venta, "id"));
    auto *loadedPage = new QWidget;
    auto *pageLayout = new QVBoxLayout(loadedPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto *scroll = new QScrollArea(loadedPage);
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
    // Hidden, the label takes no room in the layout, so a sheet without a logo starts directly
    // with its first text.
    m_logo->setVisible(false);
    sheet->addWidget(m_logo, 0, Qt::AlignLeft);

    auto addLabel = [this, sheet](const QString &name, const QString &text, int size, bool bold) {
        QLabel *label = sheetLabel(text, size, bold, m_sheet);
        label->setObjectName(name);
        sheet->addWidget(label);
        return label;
    };
    // The company and branch lines are left out when empty, whereas the name and telephone lines
    // below always stand, with nothing after their caption if the value is missing.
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
    style_roles::apply(addressBox, StyleRole::Outline, QStringLiteral("border-radius: 0;"));
    auto *boxLayout = new QVBoxLayout(addressBox);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    QLabel *address = sheetLabel(ruta_delivery::screenAddress(cliente), 16, false, addressBox);
    address->setObjectName(QStringLiteral("direccion"));
    // A longer address is cut off after five lines: with a line spacing of 20 the label grows to
    // 100 pixels at most. Aligning to the top keeps the first lines in view.
    address->setMaximumHeight(address->fontMetrics().lineSpacing() * addressMaxLines);
    address->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxLayout->addWidget(address);
    sheet->addWidget(addressBox);

    cardLayout->addWidget(m_sheet);
    // The stretches of 1, 100 and 1 give the card nearly the whole width until it reaches its
    // maximum of 800; the rest then goes to both sides. With 1200 pixels to share, about 200 are
    // left on each side.
    centring->addStretch(1);
    centring->addWidget(card, 100, Qt::AlignTop);
    centring->addStretch(1);
    scroll->setWidget(scrolled);
    pageLayout->addWidget(scroll, 1);
    m_stack->setContent(loadedPage);
}

// The error flag outranks a stored sale: when a reload fails, m_venta still holds the earlier
// sale, yet the failure view and the plain title are shown. While a reload runs, the flag is reset
// and the earlier sale still counts as loaded, so its title stays but the commands are hidden.
void RutaDeliveryScreen::showState()
{
    const bool loaded = !m_error && m_venta && m_stack->content();
    if (m_loading)
        m_stack->showLoading();
    else if (loaded)
        m_stack->showContent();
    else
        m_stack->showFailed(QStringLiteral("No se pudo cargar la venta"));
    // A reload keeps the title of the sheet it replaces.
    m_bar->setTitle(loaded ? m_loadedTitle : QStringLiteral("Hoja de ruta"));
    // The commands do not exist until the first sheet is built.
    if (m_printAction) {
        m_printAction->setVisible(loaded && !m_loading);
        m_shareAction->setVisible(loaded && !m_loading);
    }
}

QCoro::Task<void> RutaDeliveryScreen::loadVenta()
{
    m_loading = true;
    m_error = false;
    // Stops a logo still on its way for the earlier sheet from landing on the new one.
    m_logoLoader->drop();
    showState();
    // A slot shared with the callback, which puts the logo's task into it once the sheet is shown.
    // The returned task goes through the load and then through whatever the slot holds; after a
    // failed load it holds nothing.
    const action_steps::Next next = action_steps::makeNext();
    auto load = m_loadLoader->run(fetchReply(m_deps.ventas, m_ventaId), [this, next](Outcome<Json> outcome) {
        // A failed request becomes a null Json, so it shares the failure branch with a reply whose
        // "venta" is not an object.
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
        // A reply without company data is still a loaded sale; the sheet then lacks the company
        // name and no logo is asked for.
        m_empresa = empresa.is_object() ? std::optional<Json>(empresa) : std::nullopt;
        m_venta = venta;
        const DocumentLogoLoader loader
            = m_deps.logoBaseUrl.isEmpty() ? DocumentLogoLoader() : DocumentLogoLoader(m_deps.logoBaseUrl);
        m_logoUrl = m_empresa ? loader.logoUrl(*m_empresa) : std::nullopt;
        // The flag falls before showState() runs, or the loading view would stay up over the
        // finished page.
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
    // With no address or no way to fetch it, an empty task takes the logo's place, so
    // logoFinished() is emitted on this path too. The lambda captures nothing, so its coroutine
    // does not depend on the temporary lambda object.
    QCoro::Task<std::optional<QImage>> logo = m_logoUrl && m_deps.sources.loadLogo
        ? fetchLogo(m_deps.sources.loadLogo, m_empresa.value_or(Json::object()))
        : []() -> QCoro::Task<std::optional<QImage>> { co_return std::nullopt; }();
    return m_logoLoader->run(std::move(logo), [this](Outcome<std::optional<QImage>> outcome) {
        // Read without a check for failure, because both tasks above answer with an empty optional
        // instead of raising.
        const std::optional<QImage> &picture = outcome.get();
        if (m_logo && picture && !picture->isNull()) {
            // Scaled to device pixels and then marked with the ratio, so the logo stays sharp: at
            // a ratio of 1.5 the picture is 240 pixels wide and still takes up 160 logical ones.
            const qreal ratio = devicePixelRatioF();
            QPixmap pixmap
                = QPixmap::fromImage(picture->scaledToWidth(qRound(logoWidth * ratio), Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            m_logo->setPixmap(pixmap);
            // The gap under the logo is set only here, together with the picture.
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

// Two steps in a chain: the PDF is built, then its callback puts the dialog's task into the shared
// slot. A failed build leaves the slot empty, so no dialog opens. Each path emits actionFinished()
// once, either directly or through actionFailed().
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
                // Only a raised error is reported; the bool in the outcome is not looked at.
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
    // Before the first sheet is built there is no widget, and one without width or height would
    // give an empty picture.
    if (!m_sheet || m_sheet->size().isEmpty())
        throw PlainError(QStringLiteral("La hoja de ruta no está a la vista"));
    // A sheet of 600 by 800 becomes a picture of 1800 by 2400 pixels. The ratio set next lets the
    // drawing go on in logical coordinates, so text is drawn at the higher resolution and not
    // enlarged afterwards.
    QPixmap picture(m_sheet->size() * captureScale);
    picture.setDevicePixelRatio(captureScale);
    picture.fill(m_sheet->palette().color(QPalette::Window));
    // DrawChildren alone leaves out the sheet's own background, hence the fill before it. The
    // whole widget is drawn, including what is scrolled out of view.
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
    // The platform check and the capture run before any task exists, so what they throw is caught
    // here and shown as a message. The picture is also taken at once, and a later reload cannot
    // change what is shared.
    try {
        if (!m_deps.platform)
            throw PlainError(QStringLiteral("No hay dónde compartir"));
        png = captureSheetPng();
    } catch (...) {
        actionFailed(prefix, std::current_exception());
        return action_steps::nothing();
    }
    // The bytes and the file name go into the task by value, so it does not need the sheet any
    // more.
    return launchGuarded(this, shareRoutePdf(m_deps.platform, std::move(png), shareFileName()),
        [this, prefix](Outcome<ShareOutcome> outcome) {
            if (!outcome.ok()) {
                actionFailed(prefix, outcome.error());
                return;
            }
            emit actionFinished();
        });
}
