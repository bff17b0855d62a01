/*
 * Builds the send form, fills it from the tenant list and the ntfy configuration, and posts what
 * the operator typed. The constructor creates the widgets and then calls load(), which shows the
 * busy page, runs both requests and leads to showLoaded() whether they succeeded or failed.
 * Choices live in m_selected and m_priorityValue and not in the combo boxes, so a reload can
 * refill the boxes and restore what was chosen. send() checks the fields, locks the buttons
 * through m_sending and keeps the answer in m_lastResult for the result card. Parsing, defaults
 * and the request body come from the master_ntfy functions.
 */
#include "screens/master/master_ntfy_notifications_screen.h"

#include "data/api_error.h"
#include "data/write_outcome.h"
#include "screens/master/master_ntfy_state.h"
#include "services/master_tenants_service.h"
#include "ui/busy_indicator.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/standard_actions.h"
#include "ui/material_icons.h"
#include "ui/refusal_focus.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct MnsLoaded {
    Json tenants;
    Json config;
};

// Both requests run at once; both must succeed.
QCoro::Task<MnsLoaded> mnsLoad(std::shared_ptr<MasterTenantsService> service)
{
    // Both tasks are created before either is awaited, so the tenant request does not hold back
    // the configuration request.
    auto tenants = service->obtenerTenants(200);
    auto config = service->obtenerConfiguracionNtfyMaster();
    // A failure is stored and not thrown at once, so the second task is still awaited to its end.
    // If both fail, the tenant list's error is the one reported.
    std::exception_ptr failure;
    MnsLoaded out;
    try {
        out.tenants = co_await std::move(tenants);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        out.config = co_await std::move(config);
    } catch (...) {
        // Keeps the first error: a configuration failure counts only when the tenant list arrived.
        if (!failure)
            failure = std::current_exception();
    }
    // Rethrown only after both awaits, so the caller gets both replies or one exception and no
    // half-filled result.
    if (failure)
        std::rethrow_exception(failure);
    co_return out;
}

// Service and body are taken by value: the coroutine frame then holds its own copies while the
// request is pending, after send() has returned and its local body is gone.
QCoro::Task<Json> mnsSend(std::shared_ptr<MasterTenantsService> service, Json body)
{
    co_return co_await service->enviarNotificacionNtfyATenantAdmin(body);
}

QLabel *mnsNote(const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setWordWrap(true);
    style_roles::apply(note, StyleRole::Caption);
    return note;
}

// Returned as a plain QLabel, though the object is a FieldErrorLine; mnsShowError() relies on that
// when it casts back.
QLabel *mnsFieldError(const QString &name, QWidget *parent)
{
    auto *error = new FieldErrorLine(parent);
    error->setObjectName(name);
    return error;
}

// The label must come from mnsFieldError(), since the static_cast is unchecked. No error becomes
// an empty message, which is how send() and clearForm() remove an earlier one.
void mnsShowError(QLabel *label, const std::optional<QString> &error)
{
    static_cast<FieldErrorLine *>(label)->setMessage(error.value_or(QString()));
}

QFrame *mnsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    style_roles::apply(card, StyleRole::Card);
    return card;
}

// Phrases for write_outcome::tell() when a send fails. The first says the notification may have
// gone out all the same, as an error on this side does not prove that nothing was sent.
const write_outcome::Words mnsSendWords { QStringLiteral("la notificación pudo haberse enviado"),
    QStringLiteral("el último envío") };

} // namespace

MasterNtfyNotificationsScreen::MasterNtfyNotificationsScreen(
    std::shared_ptr<MasterTenantsService> service, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
{
    setObjectName(QStringLiteral("masterNtfyNotificationsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("Notificaciones a Tenants"), this);
    QAction *refresh = standard_actions::make(StandardCommand::Actualizar, this);
    bar->addAction(refresh);
    connect(refresh, &QAction::triggered, this, &MasterNtfyNotificationsScreen::load);
    layout->addWidget(bar);

    m_stack = new QStackedWidget(this);
    // The busy page must be added first and the form second: load() selects index 0 and
    // showLoaded() index 1.
    m_stack->addWidget(busy_indicator::page(QStringLiteral("ntfySenderLoading"), 160, m_stack));
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(12, 12, 12, 12);
    columnLayout->setSpacing(12);

    // Heading card.
    QFrame *heading = mnsCard(column);
    auto *headingLayout = new QVBoxLayout(heading);
    m_brand = new QLabel(heading);
    m_brand->setObjectName(QStringLiteral("ntfySenderBrand"));
    // The brand name comes from the configuration, so it is shown as plain text; the label's
    // default would render anything that looks like markup. The target text and the chips are set
    // up the same way.
    m_brand->setTextFormat(Qt::PlainText);
    style_roles::apply(m_brand, StyleRole::Title);
    headingLayout->addWidget(m_brand);
    auto *intro
        = new QLabel(QStringLiteral("Envía avisos manuales a los administradores de un tenant específico. Puedes "
                                    "completar todos los campos soportados actualmente por la integración ntfy "
                                    "de Marva."),
            heading);
    intro->setWordWrap(true);
    headingLayout->addWidget(intro);
    columnLayout->addWidget(heading);

    // Target card.
    QFrame *target = mnsCard(column);
    auto *targetLayout = new QVBoxLayout(target);
    auto *targetTitle = new QLabel(QStringLiteral("Destino de la notificación"), target);
    style_roles::apply(targetTitle, StyleRole::Strong);
    targetLayout->addWidget(targetTitle);
    m_targetText = new QLabel(target);
    m_targetText->setObjectName(QStringLiteral("ntfySenderTarget"));
    m_targetText->setTextFormat(Qt::PlainText);
    m_targetText->setWordWrap(true);
    targetLayout->addWidget(m_targetText);
    targetLayout->addWidget(new QLabel(QStringLiteral("Tenant destino"), target));
    m_tenant = new QComboBox(target);
    m_tenant->setObjectName(QStringLiteral("ntfySenderTenant"));
    targetLayout->addWidget(m_tenant);
    targetLayout->addWidget(
        mnsNote(QStringLiteral("Solo los usuarios con rol Admin de este tenant recibirán el aviso."), target));
    m_chips = new QWidget(target);
    // The layout installs itself on m_chips, and showTenantChips() fetches it again through
    // m_chips->layout().
    new FlowLayout(m_chips, 6);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    targetLayout->addWidget(m_chips);
    columnLayout->addWidget(target);
    // activated fires for a choice by the user and not for changes made in code. showLoaded() can
    // therefore clear and refill the box without overwriting m_selected.
    connect(m_tenant, &QComboBox::activated, this, [this](int index) {
        m_selected = m_tenant->itemData(index).toLongLong();
        showTenantChips();
    });

    // Message card.
    QFrame *messageCard = mnsCard(column);
    auto *form = new QVBoxLayout(messageCard);
    auto *messageTitle = new QLabel(QStringLiteral("Contenido del mensaje"), messageCard);
    style_roles::apply(messageTitle, StyleRole::Strong);
    form->addWidget(messageTitle);
    // Adds a caption and its field to the card in one step. Error line and note are added after it
    // by hand, so the order of calls below is the order on screen.
    const auto labelled = [&form, messageCard](const QString &label, QWidget *field) {
        form->addWidget(new QLabel(label, messageCard));
        form->addWidget(field);
    };
    m_title = new QLineEdit(messageCard);
    m_title->setObjectName(QStringLiteral("ntfySenderTitle"));
    m_title->setMaxLength(160);
    labelled(QStringLiteral("Título"), m_title);
    form->addWidget(
        mnsNote(QStringLiteral("Opcional. Si lo dejas vacío, ntfy mostrará solo el mensaje."), messageCard));
    m_message = new QPlainTextEdit(messageCard);
    m_message->setObjectName(QStringLiteral("ntfySenderMessage"));
    // Heights follow the font: with a line spacing of 16 the box ranges from 16 * 4 + 12 = 76 to
    // 16 * 8 + 12 = 140 pixels. The actions box reuses the same value.
    const int line = m_message->fontMetrics().lineSpacing();
    m_message->setMinimumHeight(line * 4 + 12);
    m_message->setMaximumHeight(line * 8 + 12);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        // At most 5000 characters, as the channel takes them.
        const QString text = m_message->toPlainText();
        // setPlainText() emits textChanged again, so this handler runs nested once. Pasting 5200
        // characters cuts the text to 5000, and the nested run finds 5000, which is not above the
        // limit, and stops there.
        if (text.size() > 5000) {
            m_message->setPlainText(text.left(5000));
            // Replacing the text puts the cursor at the start; without this, typing would go on in
            // front of the message.
            m_message->moveCursor(QTextCursor::End);
        }
    });
    labelled(QStringLiteral("Mensaje"), m_message);
    m_messageError = mnsFieldError(QStringLiteral("ntfySenderMessageError"), messageCard);
    form->addWidget(m_messageError);
    form->addWidget(mnsNote(QStringLiteral("Obligatorio. Este texto llegará a escritorio y móvil."), messageCard));
    m_priority = new QComboBox(messageCard);
    m_priority->setObjectName(QStringLiteral("ntfySenderPriority"));
    labelled(QStringLiteral("Prioridad"), m_priority);
    // Only a user's choice arrives here too, so refilling the list leaves m_priorityValue as it
    // was.
    connect(m_priority, &QComboBox::activated, this,
        [this](int index) { m_priorityValue = m_priority->itemData(index).toInt(); });
    m_tags = new QLineEdit(messageCard);
    m_tags->setObjectName(QStringLiteral("ntfySenderTags"));
    labelled(QStringLiteral("Tags"), m_tags);
    form->addWidget(
        mnsNote(QStringLiteral("Opcional. Separa por coma, por ejemplo: loudspeaker, warning, office"), messageCard));
    m_click = new QLineEdit(messageCard);
    m_click->setObjectName(QStringLiteral("ntfySenderClick"));
    labelled(QStringLiteral("Click URL"), m_click);
    m_clickError = mnsFieldError(QStringLiteral("ntfySenderClickError"), messageCard);
    form->addWidget(m_clickError);
    form->addWidget(
        mnsNote(QStringLiteral("Opcional. Si lo dejas como está, usará el enlace principal configurado para "
                               "la notificación."),
            messageCard));
    m_icon = new QLineEdit(messageCard);
    m_icon->setObjectName(QStringLiteral("ntfySenderIcon"));
    labelled(QStringLiteral("Icon URL"), m_icon);
    m_iconError = mnsFieldError(QStringLiteral("ntfySenderIconError"), messageCard);
    form->addWidget(m_iconError);
    form->addWidget(mnsNote(
        QStringLiteral("Opcional. Debe ser una URL pública HTTPS si quieres que ntfy muestre un ícono."), messageCard));
    m_markdown = new QCheckBox(QStringLiteral("Interpretar Markdown"), messageCard);
    m_markdown->setObjectName(QStringLiteral("ntfySenderMarkdown"));
    form->addWidget(m_markdown);
    form->addWidget(
        mnsNote(QStringLiteral("Actívalo si el cuerpo del mensaje incluye formato Markdown compatible con ntfy."),
            messageCard));
    m_actions = new QPlainTextEdit(messageCard);
    m_actions->setObjectName(QStringLiteral("ntfySenderActions"));
    m_actions->setMinimumHeight(line * 4 + 12);
    m_actions->setMaximumHeight(line * 8 + 12);
    labelled(QStringLiteral("Acciones (JSON)"), m_actions);
    form->addWidget(mnsNote(QStringLiteral("Opcional. Usa un arreglo JSON de acciones ntfy, por ejemplo "
                                           "[{\"action\": \"view\", \"label\": \"Abrir sitio\", \"url\": "
                                           "\"https://www.velto.hn\", \"clear\": true}]"),
        messageCard));
    auto *buttons = new QHBoxLayout;
    m_send = new QPushButton(
        material_icons::themedIcon(QStringLiteral("send")), QStringLiteral("Enviar notificación"), messageCard);
    m_send->setObjectName(QStringLiteral("ntfySenderSend"));
    style_roles::apply(m_send, StyleRole::PrimaryButton);
    // The ring is a child of the button but in no layout, so showSending() has to place it by
    // hand.
    m_sendSpinner = new BusyRing(QStringLiteral("ntfySenderBusy"), QColor(), m_send, 14);
    m_sendSpinner->hide();
    m_clear = new QPushButton(material_icons::themedIcon(QStringLiteral("cleaning_services")),
        QStringLiteral("Limpiar formulario"), messageCard);
    m_clear->setObjectName(QStringLiteral("ntfySenderClear"));
    buttons->addWidget(m_send);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    form->addLayout(buttons);
    columnLayout->addWidget(messageCard);
    connect(m_send, &QPushButton::clicked, this, &MasterNtfyNotificationsScreen::send);
    connect(m_clear, &QPushButton::clicked, this, &MasterNtfyNotificationsScreen::clearForm);

    // Last result card.
    m_resultCard = new QFrame(column);
    m_resultCard->setObjectName(QStringLiteral("ntfySenderResult"));
    style_roles::apply(m_resultCard, StyleRole::SuccessNotice);
    auto *resultLayout = new QVBoxLayout(m_resultCard);
    auto *resultTitle = new QLabel(QStringLiteral("Último envío"), m_resultCard);
    style_roles::apply(resultTitle, StyleRole::Strong);
    resultLayout->addWidget(resultTitle);
    m_resultLines = new QLabel(m_resultCard);
    m_resultLines->setTextFormat(Qt::PlainText);
    m_resultLines->setWordWrap(true);
    resultLayout->addWidget(m_resultLines);
    // Hidden until an answer exists; showLastResult() decides from then on.
    m_resultCard->hide();
    columnLayout->addWidget(m_resultCard);
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    // Comes last because load() switches the stack at once, and its reply writes to nearly every
    // widget created above.
    load();
}

// Runs at construction and on each refresh. Typed text, the chosen tenant and the priority survive
// where the new data still allows them.
void MasterNtfyNotificationsScreen::load()
{
    m_loading = true;
    m_stack->setCurrentIndex(0);
    // Each load passes the same m_loads tracker, which ties repeated refreshes together.
    launchLatest(this, m_loads, mnsLoad(m_service), [this](Outcome<MnsLoaded> reply) {
        // get() throws when the request failed, which leads to the toast below. In that case the
        // tenants, options and configuration of the last good load stay in place.
        try {
            const MnsLoaded &got = reply.get();
            m_tenants = master_ntfy::sortedTenants(got.tenants);
            // A configuration that is not an object is replaced by an empty one, so the lookups
            // that follow fall back to their defaults.
            m_config = got.config.is_object() ? got.config : Json::object();
            m_options = master_ntfy::priorityOptions(m_config);
            // The selection is checked against the new list, so m_tenants must be set first. With
            // 7 selected, a list of 3 and 7 keeps 7, while a list of 3 and 5 moves to the first
            // entry after sorting.
            m_selected = master_ntfy::resolveTenant(m_tenants, m_selected);
            // Needs the options read just above, for the same reason.
            m_priorityValue = master_ntfy::resolvePriority(m_options, m_priorityValue);
            // A typed address stays; an empty one takes the configured default.
            const QString click = master_ntfy::configText(m_config, "default_click_url", QString());
            if (m_click->text().trimmed().isEmpty() && !click.isEmpty())
                m_click->setText(click);
            const QString icon = master_ntfy::configText(m_config, "default_icon_url", QString());
            if (m_icon->text().trimmed().isEmpty() && !icon.isEmpty())
                m_icon->setText(icon);
        } catch (...) {
            ToastService::show(this,
                apiErrorMessage(reply.error(), QStringLiteral("No se pudo cargar la pantalla de notificaciones.")),
                ToastKind::Error);
        }
        // Reached after success and failure alike, so the busy page goes away either way. The flag
        // drops before loaded() is emitted, and a listener already sees isLoading() as false.
        m_loading = false;
        showLoaded();
        emit loaded();
    });
}

// Writes the stored state into the widgets and reads nothing back from them. After a failed first
// load it works on the empty defaults: no tenants, no priorities and the fallback texts.
void MasterNtfyNotificationsScreen::showLoaded()
{
    m_stack->setCurrentIndex(1);
    m_brand->setText(master_ntfy::configText(m_config, "brand_name", QStringLiteral("Velto Notifica")));
    m_targetText->setText(QStringLiteral("Esta herramienta es solo para super tenant y enviará la notificación al rol ")
        + master_ntfy::configText(m_config, "target_role", QStringLiteral("Admin"))
        + QStringLiteral(" del tenant seleccionado. Funciona para escritorio y móvil vía ntfy."));
    m_tenant->clear();
    for (const Json &tenant : m_tenants)
        m_tenant->addItem(master_ntfy::tenantEntry(tenant), master_ntfy::tenantIdOf(tenant));
    // Qt selects the first item by itself when an empty box is filled, so the index is set
    // explicitly. -1 shows no choice, both without a selection and when findData() finds no match.
    m_tenant->setCurrentIndex(m_selected ? m_tenant->findData(*m_selected) : -1);
    m_priority->clear();
    for (const Json &option : m_options)
        m_priority->addItem(master_ntfy::optionText(option), master_ntfy::optionValue(option));
    // Without options the box stays empty and the index is -1, yet m_priorityValue still holds 3
    // after a successful load, and that is what a send would carry.
    m_priority->setCurrentIndex(m_priority->findData(m_priorityValue));
    showTenantChips();
    showLastResult();
    // Brings buttons and spinner in line with m_sending, which a load does not change.
    showSending();
}

// Rebuilds the chips from nothing for the selected tenant. Without a selection the old chips are
// still removed and the area stays empty.
void MasterNtfyNotificationsScreen::showTenantChips()
{
    QLayout *flow = m_chips->layout();
    // takeAt() hands over the layout item, but the label belongs to m_chips and would stay
    // visible. Both are deleted, the widget first because it is reached through the item.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json &tenant : m_tenants) {
        if (!m_selected || master_ntfy::tenantIdOf(tenant) != *m_selected)
            continue;
        for (const QString &text : master_ntfy::tenantChips(tenant)) {
            auto *chip = new QLabel(text, m_chips);
            chip->setTextFormat(Qt::PlainText);
            style_roles::apply(chip, StyleRole::Pill);
            flow->addWidget(chip);
        }
        // Stops at the first match, so entries sharing an id, such as several without one that all
        // count as 0, do not pile up their chips.
        break;
    }
}

void MasterNtfyNotificationsScreen::showLastResult()
{
    m_resultCard->setVisible(m_lastResult.has_value());
    // The text is left alone when there is no result, since the card is hidden then.
    if (m_lastResult)
        m_resultLines->setText(master_ntfy::lastResultLines(*m_lastResult).join(QLatin1Char('\n')));
}

// Derives the whole look of the two buttons from m_sending, so every change of that flag has to be
// followed by a call to this.
void MasterNtfyNotificationsScreen::showSending()
{
    m_send->setEnabled(!m_sending);
    m_clear->setEnabled(!m_sending);
    m_send->setText(m_sending ? QStringLiteral("Enviando...") : QStringLiteral("Enviar notificación"));
    // The icon is removed while sending, as the ring takes its place at the left edge.
    m_send->setIcon(m_sending ? QIcon() : material_icons::themedIcon(QStringLiteral("send")));
    // Centred on the button's current height: a button of 34 and a ring of 14 give (34 - 14) / 2 =
    // 10 from the top. It is worked out on each call because the height is not settled at
    // construction.
    m_sendSpinner->move(10, (m_send->height() - m_sendSpinner->height()) / 2);
    m_sendSpinner->setVisible(m_sending);
    m_sendSpinner->setRunning(m_sending);
}

// Checks run from the fields to the tenant to the actions, and nothing is sent until all of them
// pass. The fields keep their contents after a successful send.
void MasterNtfyNotificationsScreen::send()
{
    // The disabled button stops clicks, but this method is public and can also be called directly.
    if (m_sending)
        return;
    const auto messageError = master_ntfy::messageError(m_message->toPlainText());
    const auto clickError = master_ntfy::urlError(m_click->text());
    const auto iconError = master_ntfy::urlError(m_icon->text());
    // All three lines are updated before any return, so every wrong field is marked at once and
    // the corrected ones lose their old message.
    mnsShowError(m_messageError, messageError);
    mnsShowError(m_clickError, clickError);
    mnsShowError(m_iconError, iconError);
    // The pairs are listed in the order of the form, top to bottom. A true result means a field
    // was refused and ends the send.
    if (refusal_focus::focusFirst(
            { { m_message, m_messageError }, { m_click, m_clickError }, { m_icon, m_iconError } }))
        return;
    // m_selected is empty when the last good load listed no tenants, or when none has succeeded
    // yet.
    if (!m_selected) {
        ToastService::show(this, QStringLiteral("Selecciona un tenant destino."), ToastKind::Error);
        return;
    }
    const master_ntfy::ParsedActions actions = master_ntfy::parseActions(m_actions->toPlainText());
    // The actions box has no error line of its own, so its problem is told in a toast.
    if (actions.error) {
        ToastService::show(this, *actions.error, ToastKind::Error);
        return;
    }
    // Texts are copied as typed; sendBody() does the trimming and drops what is blank.
    master_ntfy::Form formValues;
    formValues.tenantId = *m_selected;
    formValues.title = m_title->text();
    formValues.message = m_message->toPlainText();
    formValues.priority = m_priorityValue;
    formValues.markdown = m_markdown->isChecked();
    formValues.tags = m_tags->text();
    formValues.click = m_click->text();
    formValues.icon = m_icon->text();
    const Json body = master_ntfy::sendBody(formValues, actions.actions);
    // Set before the launch so that a second call returns at the guard above while this one is
    // pending.
    m_sending = true;
    showSending();
    launchGuarded(this, mnsSend(m_service, body), [this](Outcome<Json> reply) {
        if (reply.ok()) {
            // An answer that is not an object is kept as an empty one. The send still counts as
            // done: the toast uses its default text and the card shows dashes, with "Admin" as the
            // role.
            m_lastResult = reply.get().is_object() ? reply.get() : Json::object();
            ToastService::show(this, master_ntfy::sentText(*m_lastResult), ToastKind::Success);
            showLastResult();
        } else {
            // A failure leaves m_lastResult untouched, so the card goes on showing the previous
            // successful send.
            const auto told = write_outcome::tell(
                reply.error(), mnsSendWords, QString(), QStringLiteral("No se pudo enviar la notificación."));
            ToastService::show(this, told.text, ToastKind::Error);
        }
        // Both outcomes end here. The buttons are released before sendFinished() is emitted, so a
        // listener can start the next send straight away.
        m_sending = false;
        showSending();
        emit sendFinished();
    });
}

// Returns the form to its defaults but keeps the chosen tenant. It does nothing during a send,
// whose reply would otherwise bring back a result just cleared.
void MasterNtfyNotificationsScreen::clearForm()
{
    if (m_sending)
        return;
    m_title->clear();
    m_message->clear();
    m_tags->clear();
    m_actions->clear();
    m_markdown->setChecked(false);
    // Value and box are set separately, because changing the index in code does not trigger the
    // activated handler that normally stores the value.
    m_priorityValue = master_ntfy::clearedPriority(m_options);
    m_priority->setCurrentIndex(m_priority->findData(m_priorityValue));
    m_lastResult.reset();
    showLastResult();
    // Unlike load(), this replaces typed addresses too. Without a configured default the field
    // becomes empty.
    m_click->setText(master_ntfy::configText(m_config, "default_click_url", QString()));
    m_icon->setText(master_ntfy::configText(m_config, "default_icon_url", QString()));
    // Clearing the message would count as an error in send(), but an untouched form should not
    // open with complaints, so the three lines are emptied.
    mnsShowError(m_messageError, std::nullopt);
    mnsShowError(m_clickError, std::nullopt);
    mnsShowError(m_iconError, std::nullopt);
}
