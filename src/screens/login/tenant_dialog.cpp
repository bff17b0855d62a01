/*
 * Lays a dimming overlay over its parent, with a centred panel for editing one text. Edits, saving
 * and dismissal go out through callbacks; the overlay never closes itself, so its owner decides
 * when it goes. An event filter on the parent, which must not be null, keeps overlay and panel
 * fitted as it resizes.
 */
#include "screens/login/tenant_dialog.h"

#include "screens/login/login_look.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TenantDialog::TenantDialog(QWidget *parent, const QString &text, std::function<void(const QString &)> onEdited,
    std::function<void()> onSave, std::function<void()> onDismiss)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("tenantDialog"));
    // A plain QWidget subclass does not paint its style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#tenantDialog { background-color: rgba(0, 0, 0, 138); }"));
    setFocusPolicy(Qt::StrongFocus);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("tenantDialogPanel"));
    // Opaque: the login card's fields must not show through the panel.
    m_panel->setStyleSheet(QStringLiteral("#tenantDialogPanel { background-color: #1C1B22;"
                                          " border-radius: 16px; }"
                                          "QLabel { color: white; }")
        + QString::fromLatin1(login_look::fieldStyle));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    auto *title = new QLabel(QStringLiteral("Configurar Tenant (dominio)"), m_panel);
    title->setObjectName(QStringLiteral("tenantDialogTitle"));
    title->setFont(theme::appFont(22, QFont::Normal));
    column->addWidget(title);

    m_field = new QLineEdit(text, m_panel);
    m_field->setObjectName(QStringLiteral("tenantField"));
    m_field->setPlaceholderText(QStringLiteral("Ingrese el dominio del tenant"));
    // textEdited reports only the user's typing, so the initial text is not sent back to the
    // owner.
    QObject::connect(m_field, &QLineEdit::textEdited, this, [onEdited](const QString &t) { onEdited(t); });
    // Enter and "Guardar" share one callback. The login screen leaves the dialog open when the
    // trimmed text is empty, so the user can correct it.
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [onSave] { onSave(); });
    column->addWidget(m_field);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), m_panel);
    cancel->setObjectName(QStringLiteral("cancelarButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #D6C2FF; border: none;"
                                         " padding: 8px 16px; }"));
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { m_onDismiss(); });
    actions->addWidget(cancel);
    auto *save = new QPushButton(QStringLiteral("Guardar"), m_panel);
    save->setObjectName(QStringLiteral("guardarButton"));
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton { background-color: #4B0082; color: white;"
                                       " border-radius: 18px; padding: 8px 20px; }"));
    QObject::connect(save, &QPushButton::clicked, this, [onSave] { onSave(); });
    actions->addWidget(save);
    column->addLayout(actions);

    // Comes after the layout is filled, because the panel's height is taken from its contents.
    fitToParent();
    parent->installEventFilter(this);
}

void TenantDialog::fitToParent()
{
    setGeometry(parentWidget()->rect());
    // Keeps 48 pixels free beside the panel, within 260 to 420: a parent 1000 wide gives 420, one
    // of 400 gives 352 and one of 280 gives 260.
    const int width = qMin(420, qMax(260, this->width() - 48));
    // The width is fixed first, so that adjustSize() settles the height for it and the centring
    // below uses the final size.
    m_panel->setFixedWidth(width);
    m_panel->adjustSize();
    m_panel->move((this->width() - m_panel->width()) / 2, (this->height() - m_panel->height()) / 2);
}

void TenantDialog::mousePressEvent(QMouseEvent *event)
{
    // A press on the panel that no child handles also arrives here, in the overlay's coordinates;
    // without this test, clicking the panel's blank parts would dismiss the dialog.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        m_onDismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TenantDialog::keyPressEvent(QKeyEvent *event)
{
    // Also works while typing: the field leaves Escape unhandled and it travels up to the overlay.
    if (event->key() == Qt::Key_Escape) {
        m_onDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TenantDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes the resize: the event is passed on, so the parent still handles it and places
    // its own widgets.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}
