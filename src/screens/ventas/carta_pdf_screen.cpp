/*
 * Runs a screen that previews, prints and shares one sale document which its subclass builds.
 * start() loads the stored options and the currencies, fills the picker and then asks for the
 * first preview; a change of currency or option builds the preview again. Printing and sharing do
 * not reuse the previewed bytes but build the document anew and pass it to the platform. The
 * selected currency, its rate and the option flags are the state shared by these paths, so they
 * must be set before a build starts. Work that may outlast the screen gets its own copies or
 * shared owners.
 */
#include "screens/ventas/carta_pdf_screen.h"

#include "core/print_platform.h"
#include "data/json_cast.h"
#include "documents/carta_moneda.h"
#include "screens/common/action_steps.h"
#include "screens/ventas/factura_print.h"
#include "services/monedas_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/pdf_preview_widget.h"
#include "ui/screen_parts.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The folder the previewed documents are kept in: made once, readable by
// this user only, removed when the program ends.
QString privatePreviewFolder()
{
    // Being static, the folder is made at the first call and shared by the later ones; its
    // destructor removes it with the files inside.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/marva-cartas-XXXXXX"));
    // An empty text means the folder could not be made; previewFilePath() passes that on and the
    // preview is then shown without a kept copy.
    return dir.isValid() ? dir.path() : QString();
}

const QString documentFallback = QStringLiteral("No se pudo generar el documento");

QString failureText(const std::exception_ptr &error)
{
    return failure_report::sentence(error, documentFallback);
}

// What the screen starts from: the stored options and, with a currency
// service, the company's currencies. Never fails: unreadable options leave
// the defaults, and without the currencies the document stays in the
// sale's money.
struct CartaStart {
    DocumentPrintOptions options;
    std::optional<Json> monedas;
};

// The shared pointers are taken by value, so the coroutine keeps both services alive even if the
// screen closes during the load.
QCoro::Task<CartaStart> loadStart(std::shared_ptr<Preferences> prefs, std::shared_ptr<MonedasService> monedas)
{
    CartaStart start;
    try {
        start.options = co_await factura_print::loadPrintOptions(prefs);
    } catch (...) {
        start.options = DocumentPrintOptions();
    }
    if (monedas) {
        // Caught apart from the options, so that failing currencies do not cost the stored options
        // already read.
        try {
            start.monedas = co_await monedas->listarMonedas();
        } catch (...) {
            start.monedas.reset();
        }
    }
    co_return start;
}

// Wrapping the call in a coroutine keeps the platform and the file's bytes in its frame until
// sharing has ended.
QCoro::Task<ShareOutcome> shareFile(
    std::shared_ptr<PrintPlatform> platform, QByteArray bytes, QString fileName, QString mimeType)
{
    co_return co_await platform->share(std::move(bytes), std::move(fileName), std::move(mimeType));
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
    , m_loadLoader(new LatestLoader(this))
    , m_previewLoader(new LatestLoader(this))
{
    m_bar = new AppBar(titleText(), this);
    m_bar->setObjectName(QStringLiteral("cartaAppBar"));
    // Two commands: buttons however narrow the window, as the bar always had.
    m_bar->setWideWidth(0);
    QAction *options
        = m_bar->addCommand(QStringLiteral("tune"), QStringLiteral("Opciones"), QStringLiteral("cartaOptions"));
    QAction *printAction = m_bar->addCommand(
        QStringLiteral("print"), QStringLiteral("Imprimir PDF carta"), QStringLiteral("cartaPrint"));
    standard_actions::bindShortcut(printAction, StandardCommand::Imprimir, this);
    m_optionsButton = m_bar->buttonFor(options);
    m_printButton = m_bar->buttonFor(printAction);
    // The arrow needs a navigator to act on, so a screen opened without one gets no back action.
    if (!m_deps.nav.isNull())
        m_bar->setBackAction([this] { goBack(); });

    m_stack = new LoadStateStack(this);

    auto *content = new QWidget;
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
    // Stays hidden until showLoaded() knows whether there are currencies to choose from.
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
    // With stretches of 1, 100 and 1 the column takes nearly the whole width until it reaches its
    // 900 pixel limit; the space beyond that is split between the sides, which centres it.
    contentLayout->addWidget(column, 100);
    contentLayout->addStretch(1);
    m_stack->setContent(content);
    m_stack->showLoading();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    connect(options, &QAction::triggered, this, [this] { openOptionsSheet(); });
    connect(printAction, &QAction::triggered, this, [this] { print(); });
    connect(m_previewPrint, &QToolButton::clicked, this, [this] { printFromPreview(); });
    connect(m_previewShare, &QToolButton::clicked, this, [this] { shareFromPreview(); });
    // This signal comes from the user's choice alone. Filling the combo or setting its index in
    // code does not emit it, so those steps cannot start another preview.
    connect(m_combo, &QComboBox::activated, this,
        [this](int index) { cambiarMoneda(m_combo->itemData(index).toString()); });
}

CartaPdfScreen::~CartaPdfScreen() = default;

QToolButton *CartaPdfScreen::backButton() const
{
    // Looked up by object name, so the result is null when the bar has no such button.
    return m_bar->findChild<QToolButton *>(QStringLiteral("backButton"));
}

void CartaPdfScreen::goBack()
{
    // Opened on its own, the letter document leads back to its sale.
    m_deps.nav.back(QStringLiteral("/ventas/factura/") + QString::number(m_ventaId));
}

// Cannot run in this class's constructor: the load leads to copyOptions() and buildDocument(),
// which are pure virtual here and need the finished subclass.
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
    // A folder given by the caller wins over the private one. The file name depends on the prefix
    // and the sale's id, so a later preview of the same document replaces the earlier file.
    const QString folder = m_deps.previewFolder.isEmpty() ? privatePreviewFolder() : m_deps.previewFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(documentFileName());
}

QString CartaPdfScreen::jobName() const
{
    return documentFileName();
}

CartaPdfSources CartaPdfScreen::sources() const
{
    return CartaPdfSources { facturaSaleSource(m_deps.ventas), m_deps.prefs, m_deps.loadLogo };
}

std::optional<Json> CartaPdfScreen::monedaActual() const
{
    return carta::monedaPorId(m_monedas, m_selectedId);
}

QCoro::Task<void> CartaPdfScreen::loadOptions()
{
    // The callback sets currency, rates and options before refreshPreview(), because the build
    // started there reads them.
    return m_loadLoader->run(loadStart(m_deps.prefs, m_deps.monedas), [this](Outcome<CartaStart> outcome) {
        const CartaStart &start = outcome.get();
        if (start.monedas && start.monedas->is_array()) {
            m_monedas = *start.monedas;
            // Without a default currency the selected id stays empty and both rates stay 1.
            if (const std::optional<Json> porDefecto = carta::monedaPorDefecto(m_monedas)) {
                m_selectedId = carta::monedaId(*porDefecto);
                m_tasaBase = carta::parseTasa(valueAt(*porDefecto, "tasa_cambio"));
                // Both rates start equal; cambiarMoneda() later moves the selected one and leaves
                // the base as loaded.
                m_tasaSeleccionada = m_tasaBase;
            }
        }
        copyOptions(start.options);
        m_loading = false;
        showLoaded();
        // Sent before the first preview is requested, so a listener finds the options and
        // currencies ready but no document yet.
        emit loaded();
        refreshPreview();
    });
}

void CartaPdfScreen::showLoaded()
{
    m_combo->clear();
    // Each entry carries the currency's id as its data, which is what the picker hands to
    // cambiarMoneda().
    for (const Json &moneda : m_monedas)
        m_combo->addItem(carta::monedaLabel(moneda), carta::monedaId(moneda));
    // An id that is not found gives index -1, which leaves the combo with nothing selected.
    m_combo->setCurrentIndex(m_combo->findData(m_selectedId));
    m_monedaRow->setVisible(!m_monedas.empty());
    m_stack->showContent();
}

void CartaPdfScreen::cambiarMoneda(const QString &id)
{
    if (id.isEmpty() || id == m_selectedId)
        return;
    const std::optional<Json> moneda = carta::monedaPorId(m_monedas, id);
    if (!moneda)
        return;
    // The id and the rate change together, and only after the currency was found, so a build never
    // pairs one currency with another's rate.
    m_selectedId = id;
    m_tasaSeleccionada = carta::parseTasa(valueAt(*moneda, "tasa_cambio"));
    // Brings the combo in line when the change came from code; after a user's choice it changes
    // nothing.
    m_combo->setCurrentIndex(m_combo->findData(m_selectedId));
    refreshPreview();
}

QCoro::Task<void> CartaPdfScreen::refreshPreview()
{
    // Only the latest build is shown: an earlier one that ends later is dropped.
    m_preview->showLoading();
    return m_previewLoader->run(buildDocument(), [this](Outcome<QByteArray> outcome) {
        if (outcome.ok()) {
            const QString path = previewFilePath();
            // The write has its own catch, so a full disk or a missing folder still lets the built
            // document appear.
            try {
                if (!path.isEmpty())
                    writeWholeFile(path, outcome.get());
            } catch (...) {
                // The preview does not depend on the kept copy.
            }
            m_preview->setPdf(outcome.get());
        } else {
            m_preview->setError(failureText(outcome.error()));
        }
        // Sent after success and failure alike, once the preview already shows the result.
        emit previewUpdated();
    });
}

// The preview reads the flags held in the screen, so it does not wait for the save.
void CartaPdfScreen::optionChanged()
{
    refreshPreview();
    launchGuarded(this, saveOptions(), [](Outcome<void>) {
        // A failed save leaves the change in force on the screen.
    });
}

// Static and fed by value: the save holds no pointer to the screen and can finish after it closes.
// The service lives in the coroutine's frame for the same reason.
QCoro::Task<void> CartaPdfScreen::storeOptions(
    std::shared_ptr<Preferences> prefs, bool showCodigoBarra, bool showDescripcion, DocumentPrintOptionsExtra extra)
{
    DocumentPrintOptionsService service(std::move(prefs));
    co_await service.save(showCodigoBarra, showDescripcion, extra);
}

QCoro::Task<void> CartaPdfScreen::print()
{
    // A slot shared with the callback below. The build's callback puts the dialog's task in it,
    // and thenNext() joins both steps into the one task returned to the caller.
    const action_steps::Next next = action_steps::makeNext();
    auto build = launchGuarded(this, buildDocument(), [this, next](Outcome<QByteArray> outcome) {
        // A failed build is not reported here: the preview already shows why
        // the document cannot be built.
        if (!outcome.ok() || !m_deps.platform) {
            // Nothing will be opened, so the end is announced here; otherwise the dialog's
            // callback does it.
            emit printFinished();
            return;
        }
        *next = launchGuarded(this, action_steps::printDialog(m_deps.platform, outcome.get(), jobName()),
            [this](Outcome<bool>) { emit printFinished(); });
    });
    return action_steps::thenNext(std::move(build), next);
}

QCoro::Task<void> CartaPdfScreen::printFromPreview()
{
    return print();
}

QCoro::Task<void> CartaPdfScreen::shareFromPreview()
{
    const action_steps::Next next = action_steps::makeNext();
    auto build = launchGuarded(this, buildDocument(), [this, next](Outcome<QByteArray> outcome) {
        // Unlike print(), a failed build is told to the user here, as is a failure of the sharing
        // itself.
        if (!outcome.ok()) {
            tellShareFailure(outcome.error());
            return;
        }
        // Without a platform there is nothing to share with, and the action ends without a
        // message.
        if (!m_deps.platform) {
            emit shareFinished();
            return;
        }
        *next = launchGuarded(this,
            shareFile(m_deps.platform, outcome.get(), documentFileName(), QStringLiteral("application/pdf")),
            [this](Outcome<ShareOutcome> shared) {
                if (!shared.ok()) {
                    tellShareFailure(shared.error());
                    return;
                }
                // Reached when sharing raised no error; the outcome's value is not looked at, so
                // listeners learn that it ended, not how.
                emit shareFinished();
            });
    });
    return action_steps::thenNext(std::move(build), next);
}

// Also announces the end, so callers return right after it and must not emit shareFinished() a
// second time.
void CartaPdfScreen::tellShareFailure(const std::exception_ptr &error)
{
    ToastService::show(
        this, QStringLiteral("No se pudo compartir el PDF: ") + failureText(error), ToastFlags { .error = true });
    emit shareFinished();
}

void CartaPdfScreen::openOptionsSheet()
{
    // The guarded pointer turns null when the sheet is destroyed, so a second request raises an
    // open sheet and a later one builds a new sheet.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    PrintOptionsSheet::Spec spec;
    spec.objectName = QStringLiteral("cartaOptionsSheet");
    spec.title = QStringLiteral("Opciones de impresión");
    spec.subtitle = m_sheetSubtitle;
    // The sheet is a child of this screen, so its switches may call into it.
    for (const Switch &item : switches()) {
        // The value is read now, so the sheet opens with the current flags. The setter is copied
        // because the list of switches ends with this loop while the sheet lives on.
        spec.switches.append({ item.label, item.subtitle, item.value(), [this, set = item.set](bool on) {
                                  set(on);
                                  // Must follow the setter: the preview and the save both take the
                                  // flags as they are at this moment.
                                  optionChanged();
                              } });
    }
    m_sheet = new PrintOptionsSheet(std::move(spec), this);
    m_sheet->rise();
}
