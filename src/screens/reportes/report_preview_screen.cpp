/*
 * Shows a report over a range of days as a PDF preview, and prints or shares it. A refresh starts
 * one request and keeps it in m_pending; the preview, printing and sharing each build their own
 * PDF from its reply through buildPdf, so none of them asks again. A picked day goes into the
 * range first, then onto the labels, then into a refresh, because the request and the file name
 * are both read from the range. The spec provides the title, the request, the build function and
 * the optional parts of the filter card.
 */
#include "screens/reportes/report_preview_screen.h"

#include "core/guarded_launch.h"
#include "core/print_platform.h"
#include "screens/common/action_steps.h"
#include "screens/reportes/pending_report.h"
#include "screens/reportes/report_date_field.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/pdf_preview_widget.h"
#include "ui/screen_parts.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Inside the filter card, the summaries put everything on one row from here.
constexpr int rpWideFilters = 520;

const QString rpFailureFallback = QStringLiteral("No se pudo cargar el reporte");

// The document of the pending request's reply; copies only.
QCoro::Task<QByteArray> rpBuild(std::shared_ptr<PendingReport> pending, ReportPreviewSpec::BuildFn build,
    report_pdf::ReportInputs inputs, bool classic)
{
    // The screen may be destroyed or refreshed during this wait, so everything used afterwards
    // belongs to the coroutine. The range and palette are those of the moment of the call: a
    // change made meanwhile does not mix into a build under way.
    QCoro::Task<Json> waiting = PendingReport::reply(std::move(pending));
    const Json reply = co_await std::move(waiting);
    co_return build(reply, inputs, classic);
}

} // namespace

ReportPreviewScreen::ReportPreviewScreen(ReportPreviewSpec spec, ReportScreenDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_deps(std::move(deps))
    , m_range(m_spec.start, (m_deps.clock ? m_deps.clock : Clock::system())->localToday())
    , m_previewLoader(new LatestLoader(this))
{
    // The range above has already fallen back to the system clock by itself. It is stored here for
    // inputs() and the day picker, which use m_deps.clock without testing it.
    if (!m_deps.clock)
        m_deps.clock = Clock::system();

    m_bar = new AppBar(m_spec.title, this);
    m_bar->setObjectName(QStringLiteral("reportAppBar"));
    // Two commands: buttons however narrow the window.
    m_bar->setWideWidth(0);
    m_downloadAction = m_bar->addCommand(
        QStringLiteral("file_download"), QStringLiteral("Descargar PDF"), QStringLiteral("reportDownload"));
    m_printAction
        = m_bar->addCommand(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("reportPrint"));
    standard_actions::bindShortcut(m_printAction, StandardCommand::Imprimir, this);
    connect(m_downloadAction, &QAction::triggered, this, [this] { download(); });
    connect(m_printAction, &QAction::triggered, this, [this] { print(); });

    // The filter card.
    m_filterCard = new QFrame(this);
    m_filterCard->setObjectName(QStringLiteral("reportFilterCard"));
    style_roles::apply(m_filterCard, StyleRole::Card);
    auto *cardLayout = new QVBoxLayout(m_filterCard);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    auto *inner = new QWidget(m_filterCard);
    cardLayout->addWidget(inner);
    m_filterGrid = new QGridLayout(inner);
    m_filterGrid->setContentsMargins(0, 0, 0, 0);
    m_filterGrid->setHorizontalSpacing(12);
    m_filterGrid->setVerticalSpacing(8);

    m_desdeField = new ReportDateField(QStringLiteral("Fecha inicio"), inner);
    m_desdeField->setObjectName(QStringLiteral("fechaInicio"));
    m_hastaField = new ReportDateField(QStringLiteral("Fecha final"), inner);
    m_hastaField->setObjectName(QStringLiteral("fechaFinal"));
    connect(m_desdeField, &QPushButton::clicked, this, [this] { pickDesde(); });
    connect(m_hastaField, &QPushButton::clicked, this, [this] { pickHasta(); });

    m_buttons = new QWidget(inner);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_refreshButton = new QPushButton(QStringLiteral("Actualizar"), m_buttons);
    m_refreshButton->setObjectName(QStringLiteral("reportRefresh"));
    m_refreshButton->setIcon(material_icons::themedIcon(QStringLiteral("refresh"), QPalette::ButtonText, 18));
    style_roles::apply(m_refreshButton, StyleRole::PrimaryButton);
    m_refreshButton->setIcon(material_icons::icon(QStringLiteral("refresh"), Qt::white, 18));
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    buttons->addWidget(m_refreshButton);
    if (m_spec.paletteButton) {
        m_paletteButton = new QPushButton(m_buttons);
        m_paletteButton->setObjectName(QStringLiteral("reportPalette"));
        m_paletteButton->setIcon(material_icons::themedIcon(QStringLiteral("palette"), QPalette::ButtonText, 18));
        style_roles::apply(m_paletteButton, StyleRole::OutlineButton);
        connect(m_paletteButton, &QPushButton::clicked, this, [this] { toggleColors(); });
        buttons->addWidget(m_paletteButton);
    }
    buttons->addStretch();
    // The one-row layout must not hold the window wider than the narrow one
    // needs: the buttons and the range give way (clipped) below their size.
    m_buttons->setMinimumWidth(1);

    // The range label and the width switch are created only for a report with summaries, so the
    // code that arranges and fills the card tests for them.
    if (m_spec.summaryFilters) {
        m_rangeLabel = new QLabel(inner);
        m_rangeLabel->setObjectName(QStringLiteral("reportRange"));
        m_rangeLabel->setMinimumWidth(1);
        m_filterWidth = new WidthSwitch(inner, { rpWideFilters });
        connect(m_filterWidth, &WidthSwitch::wideChanged, this, [this](bool wide) { arrangeFilters(wide); });
    }
    // The first arrangement is made by hand; the switch's signal handles later changes. Without a
    // switch the value passed does not matter, as arrangeFilters returns before using it.
    arrangeFilters(m_filterWidth ? m_filterWidth->isWide() : true);

    // The preview card with its own print and share.
    auto *previewCard = new QFrame(this);
    previewCard->setObjectName(QStringLiteral("reportPreviewCard"));
    style_roles::apply(previewCard, StyleRole::Card);
    const QColor iconColor = palette().color(QPalette::WindowText);
    m_previewPrint = screen_parts::appBarButton(
        QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("previewPrint"), previewCard, iconColor);
    m_previewShare = screen_parts::appBarButton(
        QStringLiteral("share"), QStringLiteral("Compartir"), QStringLiteral("previewShare"), previewCard, iconColor);
    // Without a platform the card's two buttons are hidden. The app bar's commands stay, and end
    // at the platform test in printWith and shareDocument.
    const bool canShare = m_deps.platform != nullptr;
    m_previewPrint->setVisible(canShare);
    m_previewShare->setVisible(canShare);
    connect(m_previewPrint, &QToolButton::clicked, this, [this] { printFromPreview(); });
    connect(m_previewShare, &QToolButton::clicked, this, [this] { shareFromPreview(); });
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(m_previewPrint);
    tools->addWidget(m_previewShare);
    m_preview = new PdfPreviewWidget(previewCard);
    auto *previewLayout = new QVBoxLayout(previewCard);
    previewLayout->setContentsMargins(4, 4, 4, 4);
    previewLayout->addLayout(tools);
    previewLayout->addWidget(m_preview, 1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    body->addWidget(m_filterCard);
    body->addWidget(previewCard, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(body, 1);

    // Kept last: showRange writes to the fields and the preview, and refresh puts the preview in
    // its loading state, so all of them must exist by now.
    showRange();
    refresh();
}

ReportPreviewScreen::~ReportPreviewScreen() = default;

QString ReportPreviewScreen::fileName() const
{
    // Only the range goes into the name: nothing of the reply reaches the file system.
    return m_range.fileName(m_spec.filePrefix);
}

QString ReportPreviewScreen::titleText() const
{
    return m_bar->title();
}

QString ReportPreviewScreen::rangeText() const
{
    return QStringLiteral("Rango: ") + m_range.labelRange();
}

void ReportPreviewScreen::arrangeFilters(bool wide)
{
    QGridLayout *g = m_filterGrid;
    // Whichever arrangement stood before, the grid is emptied and filled anew. The range label is
    // null for a report without summaries.
    for (QWidget *w : { static_cast<QWidget *>(m_desdeField), static_cast<QWidget *>(m_hastaField), m_buttons,
             static_cast<QWidget *>(m_rangeLabel) }) {
        if (w)
            g->removeWidget(w);
    }
    // A stretch belongs to the column, not to the widget in it: column 3, stretched in the wide
    // form, would go on taking width after a change to the narrow one.
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 0);
    g->addWidget(m_desdeField, 0, 0);
    g->addWidget(m_hastaField, 0, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    // Without summaries there is one form for every width: the two days share the spare room and
    // the buttons keep their own size.
    if (!m_spec.summaryFilters) {
        g->addWidget(m_buttons, 0, 2);
        return;
    }
    m_refreshButton->setText(wide ? QStringLiteral("Actualizar reporte") : QStringLiteral("Actualizar"));
    if (wide) {
        g->addWidget(m_buttons, 0, 2);
        g->addWidget(m_rangeLabel, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
        g->setColumnStretch(3, 1);
    } else {
        // The narrow form has three rows over two columns: the days side by side, then the buttons
        // and then the range, each spanning both.
        g->addWidget(m_buttons, 1, 0, 1, 2);
        g->addWidget(m_rangeLabel, 2, 0, 1, 2);
    }
}

// Must follow every change of the range or the palette: the fields, the summary, the palette
// button's text and the preview's document name are all copies that nothing else updates.
void ReportPreviewScreen::showRange()
{
    m_desdeField->setValue(m_range.shownDesde());
    m_hastaField->setValue(m_range.shownHasta());
    if (m_rangeLabel)
        m_rangeLabel->setText(rangeText());
    // The text names the palette in use now, not the one a click would bring.
    if (m_paletteButton)
        m_paletteButton->setText(
            m_classic ? QStringLiteral("Cambiar colores (Clásicos)") : QStringLiteral("Cambiar colores (Empresa)"));
    m_preview->setDocumentName(fileName());
}

report_pdf::ReportInputs ReportPreviewScreen::inputs() const
{
    // The clock is read for each build, so a document printed later carries its own time and not
    // that of the preview.
    return { m_range.desde(), m_range.hasta(), m_deps.prefs, m_deps.clock->now().toLocalTime() };
}

void ReportPreviewScreen::refresh()
{
    ++m_requests;
    // Replacing the request does not disturb a build that still waits on the old one, since that
    // build holds its own reference. The new one must be in place before rebuildPreview, which
    // builds from m_pending.
    m_pending = PendingReport::start(m_spec.request(m_range.apiDesde(), m_range.apiHasta()));
    rebuildPreview();
}

QCoro::Task<QByteArray> ReportPreviewScreen::buildPdf()
{
    // The constructor's refresh normally leaves a request here, finished or not. A failed one is
    // kept as well, so every build fails with the same error until the next refresh.
    if (!m_pending) {
        ++m_requests;
        m_pending = PendingReport::start(m_spec.request(m_range.apiDesde(), m_range.apiHasta()));
    }
    return rpBuild(m_pending, m_spec.build, inputs(), m_classic);
}

QCoro::Task<void> ReportPreviewScreen::rebuildPreview()
{
    // The pages of another range or palette go at once; only the latest
    // build is shown, so a slow reply to an earlier range never replaces the
    // current one.
    m_preview->showLoading();
    return m_previewLoader->run(buildPdf(), [this](Outcome<QByteArray> outcome) {
        if (outcome.ok())
            m_preview->setPdf(outcome.get());
        else
            m_preview->setError(failure_report::sentence(outcome.error(), rpFailureFallback));
        // Emitted after a failure too, once the preview shows the pages or the error.
        emit previewUpdated();
    });
}

void ReportPreviewScreen::pickDesde()
{
    pick(true);
}

void ReportPreviewScreen::pickHasta()
{
    pick(false);
}

QCoro::Task<void> ReportPreviewScreen::pick(bool desde)
{
    // The day goes through applyDesde or applyHasta, not straight into the range, because the
    // labels and the request have to follow it.
    return report_frame::pickRangeDay(this, m_deps, m_range, desde, [this, desde](QDate day) {
        if (desde)
            applyDesde(day);
        else
            applyHasta(day);
    });
}

// The day is not compared with the current one: confirming the same day again still starts a new
// request.
void ReportPreviewScreen::applyDesde(QDate day)
{
    m_range.setDesde(day);
    showRange();
    refresh();
}

void ReportPreviewScreen::applyHasta(QDate day)
{
    m_range.setHasta(day);
    showRange();
    refresh();
}

void ReportPreviewScreen::toggleColors()
{
    // Only the drawing changes, so the reply at hand is built again with the other palette. One
    // refresh followed by two toggles makes three builds but a single request.
    m_classic = !m_classic;
    showRange();
    rebuildPreview();
}

// Works in two steps, the build and then the print dialog. The dialog's task is created inside the
// build's callback, perhaps after this function has returned, so it travels through the shared
// slot `next`, which thenNext receives together with the build.
QCoro::Task<void> ReportPreviewScreen::printWith(QString jobName)
{
    const action_steps::Next next = action_steps::makeNext();
    auto build = launchGuarded(this, buildPdf(), [this, next, jobName](Outcome<QByteArray> outcome) {
        // A failed build is not told here: the preview shows why.
        if (!outcome.ok() || !m_deps.platform) {
            // Without a document or a platform there is no dialog to wait for, so the end is
            // signalled here. Otherwise it is signalled when the dialog's task ends, whatever its
            // outcome.
            emit printFinished();
            return;
        }
        *next = launchGuarded(this, report_frame::printPdf(m_deps.platform, outcome.get(), jobName),
            [this](Outcome<bool>) { emit printFinished(); });
    });
    return action_steps::thenNext(std::move(build), next);
}

// The app bar's command leaves the job name empty, while the preview's own button names the job
// after the file.
QCoro::Task<void> ReportPreviewScreen::print()
{
    return printWith(QString());
}

QCoro::Task<void> ReportPreviewScreen::printFromPreview()
{
    // The name is taken at the click, so a range picked while the PDF is being built does not
    // rename the job.
    return printWith(fileName());
}

QCoro::Task<void> ReportPreviewScreen::shareDocument()
{
    const action_steps::Next next = action_steps::makeNext();
    // The name of the range the user pressed on, whatever is picked meanwhile.
    const QString name = fileName();
    // buildPdf takes the range and the pending request within this same call, so the pages match
    // the name taken just above. A failed build ends without a toast, as in printWith.
    auto build = launchGuarded(this, buildPdf(), [this, next, name](Outcome<QByteArray> outcome) {
        if (!outcome.ok() || !m_deps.platform) {
            emit downloadFinished();
            return;
        }
        *next = launchGuarded(
            this, report_frame::sharePdf(m_deps.platform, outcome.get(), name), [this](Outcome<ShareOutcome> shared) {
                // Unlike a failed build, a failed save leaves no trace in the preview, so it is
                // told in a toast.
                if (!shared.ok())
                    ToastService::show(this,
                        QStringLiteral("No se pudo guardar el PDF: ")
                            + failure_report::sentence(shared.error(), rpFailureFallback),
                        ToastFlags { .error = true });
                // Follows a failed save as well as a good one, after the toast has been requested.
                emit downloadFinished();
            });
    });
    return action_steps::thenNext(std::move(build), next);
}

// The app bar's download and the preview's share button take the same path: both hand the PDF to
// the platform's share under the range's file name.
QCoro::Task<void> ReportPreviewScreen::download()
{
    return shareDocument();
}

QCoro::Task<void> ReportPreviewScreen::shareFromPreview()
{
    return shareDocument();
}
