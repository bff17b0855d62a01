#include "screens/ventas/carta_pdf_screen.h"

#include "core/print_platform.h"
#include "data/api_error.h"
#include "data/json_cast.h"
#include "documents/carta_moneda.h"
#include "services/monedas_service.h"
#include "ui/pdf_preview_widget.h"
#include "ui/screen_parts.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The folder the previewed documents are kept in: made once, readable by
// this user only, removed when the program ends.
QString privatePreviewFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/marva-cartas-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}

QString failureText(std::exception_ptr error)
{
    return apiErrorMessage(error, QStringLiteral("No se pudo generar el documento"));
}

} // namespace

CartaPdfScreen::CartaPdfScreen(qint64 ventaId, CartaScreenDeps deps, QString titlePrefix, QString filePrefix,
    QString sheetSubtitle, QWidget *parent)
    : QWidget(parent)
    , m_ventaId(ventaId)
    , m_deps(std::move(deps))
    , m_titlePrefix(std::move(titlePrefix))
    , m_filePrefix(std::move(filePrefix))
    , m_sheetSubtitle(std::move(sheetSubtitle))
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cartaAppBar"));
    theme::followTheme(bar);
    auto *title = new QLabel(titleText(), bar);
    title->setObjectName(QStringLiteral("cartaTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme::appBarTitleFont());
    m_optionsButton = screen_parts::appBarButton(QStringLiteral("tune"), QStringLiteral("Opciones"),
        QStringLiteral("cartaOptions"), bar, theme::appBarForeground());
    m_printButton = screen_parts::appBarButton(QStringLiteral("print"), QStringLiteral("Imprimir PDF carta"),
        QStringLiteral("cartaPrint"), bar, theme::appBarForeground());
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 8, 0);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(m_optionsButton);
    barLayout->addWidget(m_printButton);

    m_stack = new QStackedWidget(this);

    QWidget *loadingPage = screen_parts::loadingPage(QStringLiteral("cartaLoading"), 200, m_stack);
    m_stack->addWidget(loadingPage);

    auto *content = new QWidget(m_stack);
    auto *column = new QWidget(content);
    column->setMaximumWidth(900);
    m_monedaRow = new QWidget(column);
    m_monedaRow->setObjectName(QStringLiteral("monedaRow"));
    auto *monedaLabel = new QLabel(QStringLiteral("Moneda: "), m_monedaRow);
    m_combo = new QComboBox(m_monedaRow);
    m_combo->setObjectName(QStringLiteral("monedaCombo"));
    auto *rowLayout = new QHBoxLayout(m_monedaRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(monedaLabel);
    rowLayout->addWidget(m_combo, 1);
    m_monedaRow->hide();

    auto *card = new QFrame(column);
    card->setObjectName(QStringLiteral("cartaPreviewCard"));
    card->setFrameShape(QFrame::StyledPanel);
    const QColor iconColor = palette().color(QPalette::WindowText);
    m_previewPrint = screen_parts::appBarButton(
        QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("previewPrint"), card, iconColor);
    m_previewShare = screen_parts::appBarButton(
        QStringLiteral("share"), QStringLiteral("Compartir"), QStringLiteral("previewShare"), card, iconColor);
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(m_previewPrint);
    tools->addWidget(m_previewShare);
    m_preview = new PdfPreviewWidget(card);
    m_preview->setDocumentName(documentFileName());
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(4, 4, 4, 4);
    cardLayout->addLayout(tools);
    cardLayout->addWidget(m_preview, 1);

    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_monedaRow);
    columnLayout->addWidget(card, 1);
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    contentLayout->addStretch(1);
    contentLayout->addWidget(column, 100);
    contentLayout->addStretch(1);
    m_stack->addWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_stack, 1);

    connect(m_optionsButton, &QToolButton::clicked, this, [this] { openOptionsSheet(); });
    connect(m_printButton, &QToolButton::clicked, this, [this] { print(); });
    connect(m_previewPrint, &QToolButton::clicked, this, [this] { printFromPreview(); });
    connect(m_previewShare, &QToolButton::clicked, this, [this] { shareFromPreview(); });
    connect(m_combo, &QComboBox::activated, this,
        [this](int index) { cambiarMoneda(m_combo->itemData(index).toString()); });
}

CartaPdfScreen::~CartaPdfScreen() = default;

void CartaPdfScreen::start()
{
    loadOptions();
}

QString CartaPdfScreen::titleText() const
{
    return m_titlePrefix + QString::number(m_ventaId);
}

QString CartaPdfScreen::documentFileName() const
{
    return m_filePrefix + QString::number(m_ventaId) + QStringLiteral(".pdf");
}

QString CartaPdfScreen::previewFilePath() const
{
    const QString folder = m_deps.previewFolder.isEmpty() ? privatePreviewFolder() : m_deps.previewFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(documentFileName());
}

QString CartaPdfScreen::jobName() const
{
    return documentFileName();
}

CartaPdfSources CartaPdfScreen::sources() const
{
    return CartaPdfSources { m_deps.ventas, m_deps.prefs, m_deps.loadLogo };
}

std::optional<Json> CartaPdfScreen::monedaActual() const
{
    return carta::monedaPorId(m_monedas, m_selectedId);
}

QCoro::Task<void> CartaPdfScreen::loadOptions()
{
    QPointer<CartaPdfScreen> self(this);
    DocumentPrintOptions options;
    try {
        options = co_await DocumentPrintOptionsService(m_deps.prefs).load();
    } catch (...) {
        // Unreadable stored options: the defaults stay.
    }
    if (!self)
        co_return;

    std::optional<Json> lista;
    if (const std::shared_ptr<MonedasService> monedas = m_deps.monedas) {
        try {
            lista = co_await monedas->listarMonedas();
        } catch (...) {
            // Without the currencies the document stays in the sale's money.
            lista.reset();
        }
        if (!self)
            co_return;
    }
    if (lista && lista->is_array()) {
        m_monedas = *lista;
        if (const std::optional<Json> porDefecto = carta::monedaPorDefecto(m_monedas)) {
            m_selectedId = carta::monedaId(*porDefecto);
            m_tasaBase = carta::parseTasa(valueAt(*porDefecto, "tasa_cambio"));
            m_tasaSeleccionada = m_tasaBase;
        }
    }
    copyOptions(options);
    m_loading = false;
    showLoaded();
    emit loaded();
    refreshPreview();
}

void CartaPdfScreen::showLoaded()
{
    m_combo->clear();
    for (const Json &moneda : m_monedas)
        m_combo->addItem(carta::monedaLabel(moneda), carta::monedaId(moneda));
    m_combo->setCurrentIndex(m_combo->findData(m_selectedId));
    m_monedaRow->setVisible(!m_monedas.empty());
    m_stack->setCurrentIndex(1);
}

void CartaPdfScreen::cambiarMoneda(const QString &id)
{
    if (id.isEmpty() || id == m_selectedId)
        return;
    const std::optional<Json> moneda = carta::monedaPorId(m_monedas, id);
    if (!moneda)
        return;
    m_selectedId = id;
    m_tasaSeleccionada = carta::parseTasa(valueAt(*moneda, "tasa_cambio"));
    m_combo->setCurrentIndex(m_combo->findData(m_selectedId));
    refreshPreview();
}

QCoro::Task<void> CartaPdfScreen::refreshPreview()
{
    QPointer<CartaPdfScreen> self(this);
    // Only the latest build is shown: an earlier one that ends later is dropped.
    const quint64 generation = ++m_generation;
    const QString path = previewFilePath();
    m_preview->showLoading();
    QByteArray pdf;
    QString failure;
    try {
        pdf = co_await buildDocument();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    if (failure.isEmpty()) {
        try {
            if (!path.isEmpty())
                writeWholeFile(path, pdf);
        } catch (...) {
            // The preview does not depend on the kept copy.
        }
        m_preview->setPdf(pdf);
    } else {
        m_preview->setError(failure);
    }
    emit previewUpdated();
}

void CartaPdfScreen::optionChanged()
{
    refreshPreview();
    saveOptions();
}

QCoro::Task<void> CartaPdfScreen::print()
{
    QPointer<CartaPdfScreen> self(this);
    const std::shared_ptr<PrintPlatform> platform = m_deps.platform;
    const QString job = jobName();
    try {
        const QByteArray pdf = co_await buildDocument();
        if (self && platform)
            co_await platform->showPrintDialog(pdf, job);
    } catch (...) {
        // A failed print from the app bar is not reported: the preview
        // already shows why the document cannot be built.
    }
    if (self)
        emit self->printFinished();
}

QCoro::Task<void> CartaPdfScreen::printFromPreview()
{
    co_await print();
}

QCoro::Task<void> CartaPdfScreen::shareFromPreview()
{
    QPointer<CartaPdfScreen> self(this);
    const std::shared_ptr<PrintPlatform> platform = m_deps.platform;
    const QString fileName = documentFileName();
    QString failure;
    try {
        const QByteArray pdf = co_await buildDocument();
        if (self && platform)
            co_await platform->share(pdf, fileName, QStringLiteral("application/pdf"));
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        ToastService::show(
            this, QStringLiteral("No se pudo compartir el PDF: ") + failure, ToastFlags { .error = true });
    emit shareFinished();
}

void CartaPdfScreen::openOptionsSheet()
{
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("cartaOptionsSheet"));
    sheet->setWindowTitle(QStringLiteral("Opciones de impresión"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);

    auto *handle = new QFrame(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);

    auto *heading = new QLabel(QStringLiteral("Opciones de impresión"), sheet);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *subtitle = new QLabel(m_sheetSubtitle, sheet);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    for (const Switch &item : switches()) {
        auto *box = new QCheckBox(item.label, sheet);
        box->setObjectName(QStringLiteral("switch:") + item.label);
        box->setChecked(item.value());
        const std::function<void(bool)> set = item.set;
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            set(on);
            optionChanged();
        });
        layout->addWidget(box);
        if (!item.subtitle.isEmpty()) {
            auto *line = new QLabel(item.subtitle, sheet);
            line->setWordWrap(true);
            layout->addWidget(line);
        }
    }
    layout->addStretch();

    const QWidget *win = window();
    sheet->resize(std::min(win->width(), 560), sheet->sizeHint().height());
    m_sheet = sheet;
    sheet->show();
    // Rises from the bottom of the window, as a sheet does.
    sheet->move(win->mapToGlobal(QPoint((win->width() - sheet->width()) / 2, win->height() - sheet->height())));
}
