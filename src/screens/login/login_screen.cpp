#include "screens/login/login_screen.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "core/theme_notifier.h"
#include "data/app_error.h"
#include "screens/login/sign_in_attempt.h"
#include "services/colores_service.h"
#include "ui/busy_circle.h"
#include "ui/layout_screen.h"
#include "ui/material_icons.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/toast_service.h"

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

const char *fieldStyle = "QLineEdit {"
                         " background-color: rgba(0, 0, 0, 138);"
                         " color: white;"
                         " border: 1px solid rgba(255, 255, 255, 110);"
                         " border-radius: 12px;"
                         " padding: 10px 12px;"
                         " selection-background-color: #9400D3;"
                         "}"
                         "QLineEdit:focus { border: 2px solid rgba(255, 255, 255, 200); }";

// Qt's raster painting shares a fill of more than about a hundred rows out to
// its global thread pool: the login's first frame (the window's gradient,
// the card and its shadow) started eight threads for it, which a start-up
// waits for. Each fill here is made in bands of 64 rows, which stay on the
// painting thread.
constexpr int paintBand = 64;

template<class Fill> void inBands(const QRect &area, const Fill &fill)
{
    for (int y = area.top(); y <= area.bottom(); y += paintBand)
        fill(QRect(area.left(), y, area.width(), std::min(paintBand, area.bottom() + 1 - y)));
}

// How much of the pixel at (x, y) a rectangle of `size` with corners of
// `radius` covers (0 to 1), its edges on pixel borders: worked out rather than
// painted, as a path with antialiased corners is many spans a row, which the
// toolkit shares out to its threads however few the rows.
double roundedCoverage(int x, int y, const QSize &size, int radius)
{
    const double cx = x + 0.5, cy = y + 0.5;
    const double dx = cx < radius ? radius - cx : (cx > size.width() - radius ? cx - (size.width() - radius) : 0);
    const double dy = cy < radius ? radius - cy : (cy > size.height() - radius ? cy - (size.height() - radius) : 0);
    if (dx == 0 || dy == 0)
        return x >= 0 && y >= 0 && x < size.width() && y < size.height() ? 1.0 : 0.0;
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
}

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
                        qRgba(0, 0, 0, qRound(fill.alpha() * roundedCoverage(x, y, { 2 * r, 2 * r }, r))));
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
        inBands(QRect(0, r, w, h - 2 * r) & event->rect(), [&](const QRect &band) { p.fillRect(band, fill); });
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
                const double outside = roundedCoverage(x, y, size, radius);
                const double inside = roundedCoverage(x - border, y - border, inner, radius - border);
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

// A one-line label that shortens its text in the middle, with the whole text
// as its tooltip, when the card is narrower than it: a long company id keeps
// both its start and its end in view.
class ElidedLine : public QLabel {
public:
    explicit ElidedLine(QWidget *parent)
        : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
    }

    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        setToolTip(shown == text() ? QString() : text());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(area, int(alignment()), shown);
    }
};

// The scrolling area's content: it paints the login card's soft shadow from
// a picture blurred once per card size. A graphics effect on the card would
// render the whole card again, blur included, at every frame of the animated
// title inside it.
class CardShadowHost : public QWidget {
public:
    static constexpr int blurRadius = 24;
    static constexpr int offsetY = 6;
    static constexpr int cornerRadius = 16;

    explicit CardShadowHost(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loginCardShadow"));
    }

    void setCard(QWidget *card)
    {
        m_card = card;
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_card && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
            if (!m_lastArea.isNull())
                update(m_lastArea);
            update(shadowArea());
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!m_card || !m_card->isVisible())
            return;
        const QRect area = shadowArea();
        m_lastArea = area;
        if (!event->rect().intersects(area))
            return;
        if (m_shadow.size() != area.size())
            m_shadow = blurredShadow(m_card->size());
        QPainter p(this);
        inBands(event->rect() & area,
            [&](const QRect &band) { p.drawImage(band.topLeft(), m_shadow, band.translated(-area.topLeft())); });
    }

private:
    QRect shadowArea() const
    {
        return m_card
            ? m_card->geometry().adjusted(-blurRadius, -blurRadius + offsetY, blurRadius, blurRadius + offsetY)
            : QRect();
    }

    // A rounded rectangle of the card's size, softened by three passes of a
    // box blur each way (close to a Gaussian blur of the same reach). Away
    // from the corners the blur of a straight edge is the same all along it,
    // so a small card is blurred and its corners, edges and middle are laid
    // out to the card's size: the same picture for a twentieth of the work.
    static QImage blurredShadow(const QSize &card)
    {
        // From here on inwards every column (and row) of the picture is the same.
        const int plain = blurRadius + cornerRadius + 2;
        const int side = 2 * plain + 1;
        if (card.width() < side || card.height() < side)
            return blurredRect(card);
        const QImage small = blurredRect(QSize(side, side));
        const int mid = blurRadius + plain; // the plain column and row of `small`
        QImage image(card + QSize(2 * blurRadius, 2 * blurRadius), QImage::Format_Alpha8);
        const int w = image.width();
        const int h = image.height();
        const int edge = small.width() - mid - 1; // the columns (and rows) right of the plain one
        for (int y = 0; y < h; ++y) {
            const int sy = y < mid ? y : (y >= h - edge ? y - (h - small.height()) : mid);
            const uchar *from = small.constScanLine(sy);
            uchar *to = image.scanLine(y);
            std::memcpy(to, from, size_t(mid));
            std::memset(to + mid, from[mid], size_t(w - mid - edge));
            std::memcpy(to + w - edge, from + mid + 1, size_t(edge));
        }
        return image;
    }

    static QImage blurredRect(const QSize &card)
    {
        QImage image(card + QSize(2 * blurRadius, 2 * blurRadius), QImage::Format_Alpha8);
        image.fill(0);
        for (int y = 0; y < card.height(); ++y) {
            uchar *line = image.scanLine(y + blurRadius) + blurRadius;
            for (int x = 0; x < card.width(); ++x)
                line[x] = uchar(qRound(140 * roundedCoverage(x, y, card, cornerRadius)));
        }
        const int w = image.width();
        const int h = image.height();
        const int r = blurRadius / 3;
        std::vector<int> line(size_t(std::max(w, h)));
        const auto pass = [&](uchar *first, int count, int stride) {
            for (int i = 0; i < count; ++i)
                line[size_t(i)] = first[i * stride];
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += (i >= 0 && i < count) ? line[size_t(i)] : 0;
            for (int i = 0; i < count; ++i) {
                first[i * stride] = uchar(sum / (2 * r + 1));
                const int out = i - r;
                const int in = i + r + 1;
                sum += (in < count ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
            }
        };
        for (int round = 0; round < 3; ++round) {
            for (int y = 0; y < h; ++y)
                pass(image.scanLine(y), w, 1);
            for (int x = 0; x < w; ++x)
                pass(image.bits() + x, h, int(image.bytesPerLine()));
        }
        return image;
    }

    QPointer<QWidget> m_card;
    QImage m_shadow;
    QRect m_lastArea;
};

// The tenant dialog, laid over the whole screen: a click outside its panel
// (or Escape) closes it without saving.
class TenantDialog : public QWidget {
public:
    TenantDialog(QWidget *parent, const QString &text, std::function<void(const QString &)> onEdited,
        std::function<void()> onSave, std::function<void()> onDismiss)
        : QWidget(parent)
        , m_onDismiss(std::move(onDismiss))
    {
        setObjectName(QStringLiteral("tenantDialog"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#tenantDialog { background-color: rgba(0, 0, 0, 138); }"));
        setFocusPolicy(Qt::StrongFocus);

        m_panel = new QFrame(this);
        m_panel->setObjectName(QStringLiteral("tenantDialogPanel"));
        // Opaque: the login card's fields must not show through the panel.
        m_panel->setStyleSheet(QStringLiteral("#tenantDialogPanel { background-color: #1C1B22;"
                                              " border-radius: 16px; }"
                                              "QLabel { color: white; }")
            + QString::fromLatin1(fieldStyle));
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
        QObject::connect(m_field, &QLineEdit::textEdited, this, [onEdited](const QString &t) { onEdited(t); });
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

        fitToParent();
        parent->installEventFilter(this);
    }

    QLineEdit *field() const { return m_field; }

    void fitToParent()
    {
        setGeometry(parentWidget()->rect());
        const int width = qMin(420, qMax(260, this->width() - 48));
        m_panel->setFixedWidth(width);
        m_panel->adjustSize();
        m_panel->move((this->width() - m_panel->width()) / 2, (this->height() - m_panel->height()) / 2);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_panel->geometry().contains(event->position().toPoint())) {
            m_onDismiss();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            m_onDismiss();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            fitToParent();
        return QWidget::eventFilter(watched, event);
    }

private:
    QFrame *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    std::function<void()> m_onDismiss;
};

LoginScreen::LoginScreen(
    AuthService *session, Router *router, ThemeNotifier *theme, std::shared_ptr<Preferences> prefs, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_router(router)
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
    // Transparent by filling nothing: a style sheet saying so would send the
    // whole card through the sheet's machinery at every paint.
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
    m_busy = new BusyCircle(m_submitButton);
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

    connect(m_userField, &QLineEdit::returnPressed, this, [this] { submitLogin(); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { submitLogin(); });
    connect(m_submitButton, &QPushButton::clicked, this, [this] { submitLogin(); });
    connect(m_tenantButton, &QPushButton::clicked, this, &LoginScreen::openTenantDialog);
    connect(registerButton, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->push(QStringLiteral("/registro-empresa"));
    });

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
        [this] {
            if (m_dialog) {
                m_dialog->hide();
                m_dialog->deleteLater();
                m_dialog = nullptr;
            }
        });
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
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    ToastService::show(this, msgTenantSaved, { .success = true });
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
        if (Router *router = m_router) {
            QVariantMap extra;
            if (result.themeSynced)
                extra.insert(login_navigation::themeSynced, true);
            router->go(QStringLiteral("/"), extra);
        }
    }
}

void LoginScreen::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    const int count = int(std::size(brandColors));
    for (int i = 0; i < count; ++i)
        gradient.setColorAt(double(i) / (count - 1), QColor::fromRgba(brandColors[i]));
    inBands(event->rect() & rect(), [&](const QRect &band) { p.fillRect(band, gradient); });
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
