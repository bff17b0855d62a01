/*
 * Shows the running version, checks for a newer one and starts its installation. The constructor
 * builds all the cards once and begins a first check; from then on the handlers change m_state and
 * call refresh, which derives visibility, texts and enabled actions from it. An install goes from
 * handleUpdate, which takes a ticket and asks for confirmation, to startInstall, which runs the
 * sequence and receives its reports through callbacks. In m_state, busy spans the confirmation and
 * the install, while updating follows what the sequence reports and swaps the install button for
 * the progress row.
 */
#include "screens/configuracion/configuracion_actualizaciones_screen.h"

#include "data/app_error.h"
#include "screens/configuracion/confirmar_actualizacion_dialog.h"
#include "services/update_service.h"
#include "ui/frames/app_bar.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Plain text is set explicitly because some of these labels show the version and changelog of the
// update's manifest: with Qt's automatic detection, text that looks like HTML would be rendered
// instead of shown as written.
QLabel *textLabel(const QString &text = QString(), const QString &name = QString())
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// The scale multiplies the size the label already has, so a title follows the application's font:
// 10 pt at 1.15 gives 11.5 pt. At 1.0 the size is not touched at all.
void setBold(QLabel *label, double scale = 1.0)
{
    QFont font = label->font();
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

void setSmall(QLabel *label)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
}

// The padding is zero because the distance to the border comes from the margins each card's own
// layout sets; padding here would add to them.
QFrame *card(const QString &name, StyleRole role = StyleRole::Card)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    style_roles::apply(frame, role, QStringLiteral("border-radius: 12px; padding: 0;"));
    return frame;
}

// Has no picture until applyTones paints it; the fixed size keeps its place in the row meanwhile.
QLabel *iconLabel(const QString &name)
{
    auto *icon = new QLabel;
    icon->setObjectName(name);
    icon->setFixedSize(32, 32);
    return icon;
}

// The colour is baked into the pixmap, so a label painted here does not follow a theme change
// until it is painted again.
void paintIcon(QLabel *label, const QString &glyph, const QColor &color)
{
    label->setPixmap(material_icons::icon(glyph, color, 32).pixmap(32, 32));
}

} // namespace

ConfiguracionActualizacionesScreen::ConfiguracionActualizacionesScreen(
    QString updateBaseUrl, std::shared_ptr<UpdateService> service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("configuracionActualizacionesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(QStringLiteral("Configuración de Actualizaciones"), this);
    layout->addWidget(m_bar);

    // Both actions must exist before the cards are built: buildVersionCard makes this one the
    // default action of its button, and buildAvailableCard reads the icon and text of
    // m_installAction.
    m_checkAction = new QAction(material_icons::themedIcon(QStringLiteral("refresh"), QPalette::ButtonText, 20),
        QStringLiteral("Verificar"), this);
    m_checkAction->setObjectName(QStringLiteral("verificar"));
    m_checkAction->setShortcut(QKeySequence::Refresh);
    // The shortcut works while the focus is on this screen or one of its children. That context
    // depends on the widget the action belongs to, hence the addAction below.
    m_checkAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_checkAction->setToolTip(QStringLiteral("Verificar (%1)").arg(QKeySequence(QKeySequence::Refresh).toString()));
    addAction(m_checkAction);
    connect(m_checkAction, &QAction::triggered, this, [this] { checkForUpdates(); });

    m_installAction = new QAction(material_icons::themedIcon(QStringLiteral("download"), QPalette::HighlightedText, 20),
        QStringLiteral("Descargar e Instalar"), this);
    m_installAction->setObjectName(QStringLiteral("descargarInstalar"));
    connect(m_installAction, &QAction::triggered, this, [this] { handleUpdate(); });

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("actualizacionesBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(buildVersionCard());

    // One card shows at a time, each at its own height.
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("statusCards"));
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    m_checkingCard = new QWidget;
    m_checkingCard->setObjectName(QStringLiteral("checkingCard"));
    auto *checkingRow = new QHBoxLayout(m_checkingCard);
    checkingRow->setContentsMargins(16, 16, 16, 16);
    auto *spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("checkingSpinner"));
    // An empty range turns the bar into a busy indicator without a value, as the length of a check
    // is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 8);
    checkingRow->addWidget(spinner);
    checkingRow->addWidget(
        textLabel(QStringLiteral("Verificando actualizaciones..."), QStringLiteral("checkingText")), 1);
    cards->addWidget(m_checkingCard);
    cards->addWidget(buildAvailableCard());
    cards->addWidget(buildUpToDateCard());
    column->addWidget(m_cards);

    column->addWidget(buildInformationCard(updateBaseUrl));
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("actualizacionesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, which lets the word-wrapped labels break their
    // lines there instead of asking for a horizontal scroll.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    applyTones();
    // Runs last, since it calls refresh at once and refresh touches widgets from every card.
    checkForUpdates();
}

QWidget *ConfiguracionActualizacionesScreen::currentCard() const
{
    // isHidden tells what refresh set on the card itself. isVisible would be false for all three
    // while the screen has not been shown yet, and no card would be found.
    for (QWidget *card : { m_checkingCard, m_availableCard, m_upToDateCard }) {
        if (!card->isHidden())
            return card;
    }
    return nullptr;
}

QWidget *ConfiguracionActualizacionesScreen::buildVersionCard()
{
    QFrame *frame = card(QStringLiteral("versionCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *title = textLabel(QStringLiteral("Versión Actual"));
    setBold(title, 1.15);
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    m_version = textLabel(QString(), QStringLiteral("currentVersion"));
    setBold(m_version, 1.3);
    style_roles::apply(m_version, StyleRole::Success);
    row->addWidget(m_version, 1);
    m_checkButton = new QToolButton;
    m_checkButton->setObjectName(QStringLiteral("verificarButton"));
    // The button takes its text, icon, tooltip and enabled state from the action, so refresh only
    // has to change the action.
    m_checkButton->setDefaultAction(m_checkAction);
    m_checkButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_checkButton->setMinimumHeight(34);
    row->addWidget(m_checkButton);
    layout->addLayout(row);
    return frame;
}

QWidget *ConfiguracionActualizacionesScreen::buildAvailableCard()
{
    QFrame *frame = card(QStringLiteral("availableCard"), StyleRole::InfoNotice);
    // Stored here because the card's visibility is switched by refresh and read by currentCard;
    // the returned pointer is only used to place it in the layout.
    m_availableCard = frame;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *head = new QHBoxLayout;
    m_availableIcon = iconLabel(QStringLiteral("availableIcon"));
    head->addWidget(m_availableIcon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    m_availableTitle = textLabel(QStringLiteral("¡Actualización disponible!"), QStringLiteral("availableTitle"));
    setBold(m_availableTitle, 1.15);
    style_roles::apply(m_availableTitle, StyleRole::Info);
    titles->addWidget(m_availableTitle);
    m_availableVersion = textLabel(QString(), QStringLiteral("availableVersion"));
    titles->addWidget(m_availableVersion);
    head->addLayout(titles, 1);
    layout->addLayout(head);

    m_releaseDate = textLabel(QString(), QStringLiteral("releaseDate"));
    setSmall(m_releaseDate);
    style_roles::apply(m_releaseDate, StyleRole::Muted);
    layout->addWidget(m_releaseDate);
    m_changesHeading = textLabel(QStringLiteral("Cambios:"));
    setBold(m_changesHeading);
    layout->addWidget(m_changesHeading);
    m_changelog = textLabel(QString(), QStringLiteral("changelog"));
    m_changelog->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_changelog);

    m_progressRow = new QWidget;
    m_progressRow->setObjectName(QStringLiteral("progressRow"));
    auto *progressLayout = new QVBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 8, 0, 0);
    auto *progressTexts = new QHBoxLayout;
    progressTexts->addWidget(textLabel(QStringLiteral("Descargando..."), QStringLiteral("downloadingText")), 1);
    m_percent = textLabel(QString(), QStringLiteral("percentText"));
    m_percent->setWordWrap(false);
    progressTexts->addWidget(m_percent);
    progressLayout->addLayout(progressTexts);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    // The progress is a fraction shown in thousandths, which moves more smoothly than whole
    // percents: 0.4375 becomes 438 in refresh.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    progressLayout->addWidget(m_progress);
    layout->addWidget(m_progressRow);

    // A push button, for its centred text; it follows the action.
    m_installButton = new QPushButton(m_installAction->icon(), m_installAction->text());
    m_installButton->setObjectName(QStringLiteral("descargarInstalarButton"));
    m_installButton->setMinimumHeight(40);
    style_roles::apply(m_installButton, StyleRole::PrimaryButton,
        QStringLiteral("border-radius: 8px; padding: 6px 12px; font-weight: bold;"));
    connect(m_installButton, &QPushButton::clicked, m_installAction, &QAction::trigger);
    connect(m_installAction, &QAction::changed, m_installButton,
        [this] { m_installButton->setEnabled(m_installAction->isEnabled()); });
    layout->addSpacing(4);
    layout->addWidget(m_installButton);
    return frame;
}

QWidget *ConfiguracionActualizacionesScreen::buildUpToDateCard()
{
    QFrame *frame = card(QStringLiteral("upToDateCard"), StyleRole::SuccessNotice);
    m_upToDateCard = frame;
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 16, 16, 16);
    m_upToDateIcon = iconLabel(QStringLiteral("upToDateIcon"));
    row->addWidget(m_upToDateIcon);
    m_upToDateText = textLabel(QStringLiteral("Tu aplicación está actualizada"), QStringLiteral("upToDateText"));
    setBold(m_upToDateText);
    row->addWidget(m_upToDateText, 1);
    return frame;
}

QWidget *ConfiguracionActualizacionesScreen::buildInformationCard(const QString &updateBaseUrl)
{
    QFrame *frame = card(QStringLiteral("informationCard"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(6);
    auto *title = textLabel(QStringLiteral("Información"));
    setBold(title, 1.15);
    layout->addWidget(title);
    // The lines are given what hostNameOf returns for the base address, not the address itself.
    // The address is used only here and is not stored in the screen.
    const QStringList lines = actualizaciones::informationLines(UpdateService::hostNameOf(updateBaseUrl));
    // Object names count from 1, so the first line is "informationLine1".
    for (qsizetype i = 0; i < lines.size(); ++i)
        layout->addWidget(textLabel(lines.at(i), QStringLiteral("informationLine%1").arg(i + 1)));
    return frame;
}

void ConfiguracionActualizacionesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons were painted with tones taken from the old palette, so they are painted again when
    // it changes.
    if (event->type() == QEvent::PaletteChange)
        applyTones();
}

void ConfiguracionActualizacionesScreen::applyTones()
{
    // The cards and texts follow the theme through their roles; the icons
    // are drawn again in their tone.
    using style_roles::Tone;
    paintIcon(m_availableIcon, QStringLiteral("system_update"), style_roles::color(Tone::Info, palette()));
    paintIcon(m_upToDateIcon, QStringLiteral("check_circle"), style_roles::color(Tone::Success, palette()));
}

void ConfiguracionActualizacionesScreen::refresh()
{
    // Read again at every redraw, as the version is the build's own.
    m_version->setText(QStringLiteral("v") + UpdateService::getCurrentVersion());
    // While a check runs the action is disabled, and with it the F5 shortcut and the button.
    m_checkAction->setEnabled(!m_state.checking);
    const ActualizacionesState::Card shown = m_state.card();
    // Every card is compared with the same value, so at most one is shown and the previous one is
    // hidden in the same pass.
    m_checkingCard->setVisible(shown == ActualizacionesState::Card::Checking);
    m_availableCard->setVisible(shown == ActualizacionesState::Card::Available);
    m_upToDateCard->setVisible(shown == ActualizacionesState::Card::UpToDate);
    // Without a manifest the three labels simply keep the text they had.
    if (m_state.latest) {
        m_availableVersion->setText(QStringLiteral("v") + m_state.latest->version);
        m_releaseDate->setText(QStringLiteral("Publicado: ") + m_state.latest->releaseDate);
        m_changelog->setText(m_state.latest->changelog);
    }
    // The progress row and the install button take turns in the same place of the card. During the
    // confirmation busy is set but updating is not, so the button stays in view, disabled.
    m_progressRow->setVisible(m_state.updating);
    m_installButton->setVisible(!m_state.updating);
    m_percent->setText(actualizaciones::percentText(m_state.progress));
    m_progress->setValue(int(std::lround(m_state.progress * 1000)));
    // Busy from the confirmation on: a second install never starts.
    m_installAction->setEnabled(!m_state.busy && shown == ActualizacionesState::Card::Available);
}

void ConfiguracionActualizacionesScreen::notify(const UpdateNotice &notice)
{
    ToastService::show(this, notice.text, notice.kind);
}

void ConfiguracionActualizacionesScreen::checkForUpdates()
{
    // The state is changed and drawn before the request is launched, so the checking card is on
    // show while it runs.
    m_state.checkStarted();
    refresh();
    launchLatest(this, m_checks, m_service->checkForUpdates(), [this](Outcome<VersionInfo> outcome) {
        if (outcome.ok()) {
            // The manifest is moved into the state together with the running version; card() then
            // decides which card refresh shows.
            m_state.checked(std::move(outcome.get()), UpdateService::getCurrentVersion());
        } else {
            m_state.checkFailed();
            notify({ QStringLiteral("Error al verificar actualizaciones: ") + printedText(outcome.error()),
                ToastKind::Error });
        }
        // Success and failure both end here. The widgets are redrawn before the signal goes out,
        // so a receiver of checkEnded finds the screen up to date.
        refresh();
        emit checkEnded();
    });
}

void ConfiguracionActualizacionesScreen::handleUpdate()
{
    // Nothing to install without a manifest, and a confirmation or install already started from
    // this screen must not be doubled.
    if (!m_state.latest || m_state.busy)
        return;
    // Taken before the question is asked, so the ticket is already held while the dialog is open.
    // m_state.busy covers this screen alone; an empty ticket is how an install held elsewhere
    // shows, and it is answered with a notice.
    std::shared_ptr<UpdateService::InstallTicket> ticket = UpdateService::InstallTicket::take();
    if (!ticket) {
        notify({ QStringLiteral("Ya hay una actualización en curso."), ToastKind::Plain });
        return;
    }
    // Set before the dialog opens, which disables the install action for as long as the question
    // is unanswered.
    m_state.busy = true;
    refresh();
    launchGuarded(this, confirmarActualizacion(this, *m_state.latest), [this, ticket](Outcome<bool> outcome) {
        // A refusal and a failed dialog are treated alike: the button is enabled again if the
        // available card is still on show, and no notice appears. The ticket is not passed on, so
        // it goes when this callback is destroyed.
        if (!outcome.ok() || !outcome.get()) {
            m_state.busy = false;
            refresh();
            return;
        }
        startInstall(ticket);
    });
}

void ConfiguracionActualizacionesScreen::startInstall(std::shared_ptr<UpdateService::InstallTicket> ticket)
{
    // The sequence outlives the screen; what it reports reaches only a screen still open.
    const QPointer<ConfiguracionActualizacionesScreen> self(this);
    InstallReport report;
    // The three reports hold the guarded pointer instead of `this`, as they may be called after
    // the screen has been destroyed; each then does nothing.
    report.notify = [self](const UpdateNotice &notice) {
        if (self)
            self->notify(notice);
    };
    report.progress = [self](double progress) {
        if (!self)
            return;
        // The state is written first and the whole screen redrawn from it, so the bar and the
        // percentage come from the same number.
        self->m_state.progress = progress;
        self->refresh();
    };
    report.updating = [self](bool updating) {
        if (!self)
            return;
        self->m_state.updating = updating;
        self->refresh();
    };
    // The report and the ticket are moved into the sequence, so startInstall keeps no hold on
    // either; the manifest is passed from the state as it is at this moment.
    launchGuarded(this, runInstall(m_service, *m_state.latest, std::move(report), std::move(ticket)),
        [this](Outcome<void> outcome) {
            m_state.busy = false;
            if (!outcome.ok()) {
                // A sequence that failed may not have reported the end of its update. Left set,
                // the flag would keep the progress row on show and the install button hidden.
                m_state.updating = false;
                notify(actualizaciones::failureNotice(outcome.error()));
            }
            // Redrawn after busy is cleared, which lets the install action be enabled again for
            // another try, and before installEnded is sent.
            refresh();
            emit installEnded();
        });
}
