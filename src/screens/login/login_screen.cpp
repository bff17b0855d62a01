#include "screens/login/login_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "core/theme_notifier.h"
#include "core/trusted_root.h"
#include "data/app_error.h"
#include "screens/login/card_shadow_host.h"
#include "screens/login/elided_line.h"
#include "screens/login/login_look.h"
#include "screens/login/sign_in_attempt.h"
#include "screens/login/tenant_dialog.h"
#include "services/colores_service.h"
#include "ui/busy_indicator.h"
#include "ui/layout_screen.h"
#include "ui/material_icons.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QString msgUserEmpty = QStringLiteral("Ingrese su usuario, correo o nombre");
const QString msgPasswordEmpty = QStringLiteral("Ingrese su contraseña");
const QString msgTenantEmpty = QStringLiteral("Debe ingresar el dominio del tenant");
const QString msgTenantSaved = QStringLiteral("Tenant configurado correctamente ✅");
const QString msgNoTenant = QStringLiteral("Debe ingresar el identificador de su empresa antes de iniciar sesión");
const QString msgWelcome = QStringLiteral("Bienvenido a la Velto OXA de Velto Technologies 🚀");
const QString msgTimeout = QStringLiteral(
    "Tiempo de espera agotado al intentar iniciar sesión. Si tu ISP es IPv6 y el dominio no responde por IPv6, "
    "el cliente puede tardar y fallar.");
const QString msgErrorPrefix = QStringLiteral("Error al iniciar sesión: ");
const QString msgBadReply = QStringLiteral("Respuesta inválida del servidor.");

// Between the floating button and the window's edges.
constexpr int floatingMargin = 16;

const QRgb brandColors[] = { 0xFF4B0082, 0xFF9400D3, 0xFFA66BFF, 0xFF6BCBFF, 0xFFA66BFF, 0xFF9400D3, 0xFF4B0082 };

// The card's dark, rounded surface, painted by the card itself: its four
// corners from one small picture, the rest as plain fills.
class LoginCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QColor fill(0, 0, 0, 222);
        const int r = radius;
        if (m_corners.isNull()) {
            // A disc of the corners' radius; each corner is a quarter of it.
            m_corners = QImage(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < 2 * r; ++y) {
                auto *line = reinterpret_cast<QRgb *>(m_corners.scanLine(y));
                for (int x = 0; x < 2 * r; ++x)
                    line[x] = qPremultiply(
                        qRgba(0, 0, 0, qRound(fill.alpha() * login_look::roundedCoverage(x, y, { 2 * r, 2 * r }, r))));
            }
        }
        QPainter p(this);
        p.setClipRect(event->rect());
        const int w = width(), h = height();
        p.drawImage(QPoint(0, 0), m_corners, QRect(0, 0, r, r));
        p.drawImage(QPoint(w - r, 0), m_corners, QRect(r, 0, r, r));
        p.drawImage(QPoint(0, h - r), m_corners, QRect(0, r, r, r));
        p.drawImage(QPoint(w - r, h - r), m_corners, QRect(r, r, r, r));
        p.fillRect(QRect(r, 0, w - 2 * r, r), fill);
        p.fillRect(QRect(r, h - r, w - 2 * r, r), fill);
        login_look::inBands(
            QRect(0, r, w, h - 2 * r) & event->rect(), [&](const QRect &band) { p.fillRect(band, fill); });
    }

private:
    static constexpr int radius = 16;
    QImage m_corners;
};

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// A text field on the card: dark, with a light rounded border (brighter
// and wider while it has the focus). Painted by the field from a picture made
// once per size and state, as the field's style sheet (fieldStyle) would draw
// it, but without the sheet's machinery for every paint.
class LoginField : public QLineEdit {
public:
    explicit LoginField(QWidget *parent)
        : QLineEdit(parent)
    {
        setFrame(false);
        // The border's pixel and the padding.
        setTextMargins(13, 11, 13, 11);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0x94, 0x00, 0xD3));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const bool focus = hasFocus();
        if (m_surface.size() != size() || m_surfaceFocus != focus) {
            m_surface = surface(size(), focus);
            m_surfaceFocus = focus;
        }
        {
            QPainter p(this);
            p.drawImage(event->rect().topLeft(), m_surface, event->rect());
        }
        QLineEdit::paintEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        update();
    }

private:
    static QImage surface(const QSize &size, bool focus)
    {
        constexpr int radius = 12;
        const int border = focus ? 2 : 1;
        const QColor fill(0, 0, 0, 138);
        const QColor edge(255, 255, 255, focus ? 200 : 110);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        const QSize inner = size - QSize(2 * border, 2 * border);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const double outside = login_look::roundedCoverage(x, y, size, radius);
                const double inside = login_look::roundedCoverage(x - border, y - border, inner, radius - border);
                const double ring = std::max(0.0, outside - inside);
                // The border over the fill, both premultiplied.
                const double a = ring * edge.alphaF();
                const double below = outside * fill.alphaF() * (1 - a);
                const int value = qRound(255 * a);
                line[x] = qRgba(value, value, value, qRound(255 * (a + below)));
            }
        }
        return image;
    }

    QImage m_surface;
    bool m_surfaceFocus = false;
};

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextColor(label, QColor(255, 255, 255, 179));
    return label;
}

QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    setTextColor(label, QColor(0xFF, 0x8A, 0x80));
    label->setWordWrap(true);
    // Its line is kept while hidden: a message appearing must not push the
    // next field and "Entrar" away from under the pointer.
    label->setMinimumHeight(label->fontMetrics().height());
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

// The text after "Error al iniciar sesión: " for a failed sign-in.
QString failureText(const std::exception_ptr &error)
{
    if (!error)
        return msgBadReply;
    try {
        std::rethrow_exception(error);
    } catch (const DataError &) {
        // A reply without token or user: its details are for developers.
        return msgBadReply;
    } catch (...) {
    }
    return printedText(error).remove(QStringLiteral("Exception:")).trimmed();
}

// The sign-in and, once it succeeded, the theme colours. Nothing of the
// screen is read: the screen may be closed while they run, and the session
// and the theme live on.
QCoro::Task<SignInResult> signIn(QPointer<AuthService> session, QPointer<ThemeNotifier> theme, QString login,
    QString password, std::chrono::milliseconds limit)
{
    const std::shared_ptr<SignInAttempt> attempt = SignInAttempt::start(session, login, password, limit);
    password.clear();
    const SignInAttempt::Outcome outcome = co_await SignInAttempt::settle(attempt);
    bool themeSynced = false;
    if (outcome == SignInAttempt::Outcome::Succeeded && theme && session) {
        // The colours are a nicety: sign-in goes on without them.
        try {
            co_await syncThemeFromApi(theme, ApiClient::create(session));
        } catch (...) {
        }
        themeSynced = true;
    }
    co_return SignInResult { outcome, attempt->error(), themeSynced };
}

} // namespace

LoginScreen::LoginScreen(
    AuthService *session, Navigator nav, ThemeNotifier *theme, std::shared_ptr<Preferences> prefs, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_nav(std::move(nav))
    , m_theme(theme)
    , m_prefs(std::move(prefs))
{
    setObjectName(QStringLiteral("loginScreen"));
    // The gradient covers the whole screen: nothing behind it is painted,
    // neither for the first frame nor for each frame of the title.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes round the card's fields and buttons, never onto the page
    // around them; the focus inside scrolls it into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Transparent through the palette's fill, not a style sheet: a sheet here
    // is set again on each change of theme, and every text of the card below
    // it then took the theme's ink instead of the card's white; it also sent
    // the whole card through the sheet's machinery at every paint.
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new CardShadowHost(scroll);
    scroll->setWidget(content);
    // The gradient of the screen shows through the scrolling area.
    content->setAutoFillBackground(false);
    auto *centerRow = new QHBoxLayout(content);
    centerRow->setContentsMargins(16, 16, 16, 8);

    auto *card = new LoginCard(content);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(500);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // White texts on the card, through its palette: a style sheet on the card
    // would send every widget on it through the sheet's machinery.
    setTextColor(card, Qt::white);
    content->setCard(card);
    centerRow->addWidget(card, 1, Qt::AlignVCenter);

    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(8);

    // The product's title as the window shell shows it.
    auto *title = new AnimatedGradientTitle(QStringLiteral("OXA"), card);
    title->setObjectName(QStringLiteral("productTitle"));
    form->addWidget(title, 0, Qt::AlignHCenter);
    form->addSpacing(8);

    auto *heading = new QLabel(QStringLiteral("Iniciar Sesión"), card);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(theme::appFont(28, QFont::Bold));
    form->addWidget(heading);
    form->addSpacing(16);

    form->addWidget(fieldLabel(QStringLiteral("Usuario, correo o nombre"), card));
    m_userField = new LoginField(card);
    m_userField->setObjectName(QStringLiteral("usuarioField"));
    // The page opens ready for typing the user.
    Router::opensOn(m_userField);
    form->addWidget(m_userField);
    m_userError = errorLabel(QStringLiteral("usuarioError"), card);
    form->addWidget(m_userError);
    form->addSpacing(8);

    form->addWidget(fieldLabel(QStringLiteral("Contraseña"), card));
    m_passwordField = new LoginField(card);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    form->addWidget(m_passwordField);
    m_passwordError = errorLabel(QStringLiteral("passwordError"), card);
    form->addWidget(m_passwordError);
    form->addSpacing(16);

    m_submitButton = new QPushButton(QStringLiteral("Entrar"), card);
    m_submitButton->setObjectName(QStringLiteral("entrarButton"));
    m_submitButton->setCursor(Qt::PointingHandCursor);
    m_submitButton->setMinimumHeight(48);
    m_submitButton->setFont(theme::appFont(16, QFont::Bold));
    m_submitButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #4B0082; color: white;"
                                                 " border: none; border-radius: 12px; }"
                                                 "QPushButton:disabled { background-color: rgba(75, 0, 130, 150); }"));
    auto *buttonRow = new QHBoxLayout(m_submitButton);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyRing(QStringLiteral("busyCircle"), Qt::white, m_submitButton);
    m_busy->hide();
    buttonRow->addWidget(m_busy, 0, Qt::AlignCenter);
    form->addWidget(m_submitButton);
    form->addSpacing(12);

    m_tenantLine = new ElidedLine(card);
    m_tenantLine->setObjectName(QStringLiteral("tenantLine"));
    m_tenantLine->setAlignment(Qt::AlignCenter);
    form->addWidget(m_tenantLine);

    auto *registerButton
        = new QPushButton(material_icons::icon(QStringLiteral("app_registration"), QColor(0xA6, 0x6B, 0xFF), 20),
            QStringLiteral("Registrar nueva empresa"), card);
    registerButton->setObjectName(QStringLiteral("registrarButton"));
    registerButton->setFlat(true);
    registerButton->setCursor(Qt::PointingHandCursor);
    registerButton->setStyleSheet(QStringLiteral("QPushButton { color: #A66BFF; border: none; padding: 8px; }"));
    form->addWidget(registerButton, 0, Qt::AlignHCenter);

    auto *footer = new QLabel(QStringLiteral("Desarrollado por Velto Technologies"), card);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignCenter);
    setTextColor(footer, QColor(255, 255, 255, 138));
    form->addSpacing(8);
    form->addWidget(footer);

    m_tenantButton = new QPushButton(material_icons::icon(QStringLiteral("business"), Qt::white, 20),
        QStringLiteral("Configurar ID Empresarial"), this);
    m_tenantButton->setObjectName(QStringLiteral("tenantButton"));
    m_tenantButton->setCursor(Qt::PointingHandCursor);
    m_tenantButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #4B0082; color: white;"
                                                 " border: none; border-radius: 16px; padding: 14px 20px; }"));
    m_tenantButton->adjustSize();
    // The floating button has a strip of its own below the scrolling area: in
    // a small window the card scrolls above it instead of under it.
    outer->setContentsMargins(0, 0, 0, m_tenantButton->height() + 2 * floatingMargin);

    // The system's roots and the TLS backend (some 4 MiB) load in the
    // background once the sign-in is being typed, well before "Entrar"
    // needs them; a login left waiting does not hold them.
    for (QLineEdit *field : { m_userField, m_passwordField })
        connect(field, &QLineEdit::textEdited, this, [] { startBundledRootLoad(); });
    connect(m_userField, &QLineEdit::returnPressed, this, [this] { submitLogin(); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { submitLogin(); });
    connect(m_submitButton, &QPushButton::clicked, this, [this] { submitLogin(); });
    connect(m_tenantButton, &QPushButton::clicked, this, &LoginScreen::openTenantDialog);
    connect(registerButton, &QPushButton::clicked, this, [this] { m_nav.open(QStringLiteral("/registro-empresa")); });

    checkTenant();
}

LoginScreen::~LoginScreen() = default;

QWidget *LoginScreen::tenantDialog() const
{
    return m_dialog.data();
}

void LoginScreen::checkTenant()
{
    // As stored, not normalised: the card shows what the user typed.
    m_tenantLabel = m_prefs ? m_prefs->getString(session_keys::tenantId) : std::nullopt;
    if (m_tenantLabel)
        m_tenantText = *m_tenantLabel;
    showTenantLine();
}

void LoginScreen::showTenantLine()
{
    m_tenantLine->setText(QStringLiteral("Tenant: ") + m_tenantLabel.value_or(QStringLiteral("No configurado")));
}

void LoginScreen::openTenantDialog()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->field()->setFocus();
        return;
    }
    auto *dialog = new TenantDialog(
        this, m_tenantText, [this](const QString &text) { m_tenantText = text; }, [this] { saveTenant(); },
        [this] { closeTenantDialog(); });
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->field()->setFocus();
}

void LoginScreen::saveTenant()
{
    QString value = m_tenantText.trimmed();
    if (value.startsWith(QLatin1String("tenant_"), Qt::CaseInsensitive))
        value = value.mid(7);
    if (value.isEmpty()) {
        ToastService::show(this, msgTenantEmpty);
        return;
    }
    if (m_prefs)
        m_prefs->setString(session_keys::tenantId, value);
    m_tenantLabel = value;
    m_tenantText = value;
    showTenantLine();
    closeTenantDialog();
    ToastService::show(this, msgTenantSaved, { .success = true });
}

void LoginScreen::closeTenantDialog()
{
    if (!m_dialog)
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool hadKeyboard = focus && (focus == m_dialog || m_dialog->isAncestorOf(focus));
    // Hidden with the focus inside, the dialog would hand it on to
    // whatever follows it in the window, the page's scroll area.
    if (hadKeyboard)
        m_userField->setFocus(Qt::OtherFocusReason);
    m_dialog->hide();
    m_dialog->deleteLater();
    m_dialog = nullptr;
}

bool LoginScreen::validateForm()
{
    // Only an empty field fails: blanks are a password like any other.
    const bool userOk = !m_userField->text().isEmpty();
    const bool passwordOk = !m_passwordField->text().isEmpty();
    m_userError->setText(userOk ? QString() : msgUserEmpty);
    m_userError->setVisible(!userOk);
    m_passwordError->setText(passwordOk ? QString() : msgPasswordEmpty);
    m_passwordError->setVisible(!passwordOk);
    return userOk && passwordOk;
}

void LoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_submitButton->setEnabled(!loading);
    m_submitButton->setText(loading ? QString() : QStringLiteral("Entrar"));
    m_busy->setRunning(loading);
}

void LoginScreen::submitLogin()
{
    // Enter in a field while a sign-in runs must not start a second one.
    if (m_loading)
        return;
    if (!validateForm())
        return;

    const QString tenant
        = m_prefs ? m_prefs->getString(session_keys::tenantId).value_or(QString()).trimmed() : QString();
    if (tenant.isEmpty()) {
        ToastService::show(this, msgNoTenant);
        openTenantDialog();
        return;
    }

    setLoading(true);
    launchGuarded(this, signIn(m_session, m_theme, m_userField->text(), m_passwordField->text(), m_signInLimit),
        [this](Outcome<SignInResult> done) { finishSignIn(done); });
}

void LoginScreen::finishSignIn(Outcome<SignInResult> &done)
{
    const SignInResult result = done.ok() ? done.get() : SignInResult { SignInAttempt::Outcome::Failed, done.error() };
    setLoading(false);
    if (result.outcome == SignInAttempt::Outcome::Abandoned) {
        ToastService::show(this, msgTimeout, { .error = true });
    } else if (result.outcome != SignInAttempt::Outcome::Succeeded) {
        ToastService::show(this, msgErrorPrefix + failureText(result.error), { .error = true });
    } else {
        ToastService::show(this, msgWelcome, { .success = true });
        // Going home closes this screen: nothing of it is touched after.
        QVariantMap extra;
        if (result.themeSynced)
            extra.insert(login_navigation::themeSynced, true);
        m_nav.replace(QStringLiteral("/"), extra);
    }
}

void LoginScreen::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    const int count = int(std::size(brandColors));
    for (int i = 0; i < count; ++i)
        gradient.setColorAt(double(i) / (count - 1), QColor::fromRgba(brandColors[i]));
    login_look::inBands(event->rect() & rect(), [&](const QRect &band) { p.fillRect(band, gradient); });
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void LoginScreen::placeFloatingButton()
{
    m_tenantButton->adjustSize();
    m_tenantButton->move(
        width() - m_tenantButton->width() - floatingMargin, height() - m_tenantButton->height() - floatingMargin);
    m_tenantButton->raise();
    if (m_dialog)
        m_dialog->raise();
}
