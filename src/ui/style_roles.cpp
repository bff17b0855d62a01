#include "ui/style_roles.h"

#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

using theme::mix;

QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

const char *const roleProperty = "styleRole";

// Keeps a widget's role look: the role and its layout rules, its style
// sheet made again from the palette on each change of theme (see
// ThemeFollower).
class RoleKeeper : public QObject {
public:
    RoleKeeper(QWidget *widget, StyleRole role, QString extra)
        : QObject(widget)
        , m_widget(widget)
        , m_role(role)
        , m_extra(std::move(extra))
    {
        setObjectName(QStringLiteral("styleRoleKeeper"));
        restyle();
    }
    void set(StyleRole role, QString extra)
    {
        m_role = role;
        m_extra = std::move(extra);
        restyle();
    }

    QString sheet() const
    {
        QString sheet = style_roles::sheetOf(m_role, QApplication::palette());
        if (!m_extra.isEmpty()) {
            const QString selector
                = QStringLiteral("*[styleRole=\"") + style_roles::nameOf(m_role) + QStringLiteral("\"]");
            sheet += QLatin1Char(' ') + selector + QStringLiteral(" { ") + m_extra + QStringLiteral(" }");
        }
        return sheet;
    }

private:
    void restyle()
    {
        const QString made = sheet();
        if (m_widget->styleSheet() != made)
            m_widget->setStyleSheet(made);
        inkIcon();
    }

    // A glyph on a filled button takes the button's text colour (white on the
    // theme's purple), not the window's, and follows the theme when drawn.
    void inkIcon()
    {
        auto *button = qobject_cast<QAbstractButton *>(m_widget);
        if (!button || !style_roles::fillOf(m_role, QApplication::palette()))
            return;
        const QString glyph = material_icons::glyphNameOf(button->icon());
        if (glyph.isEmpty())
            return;
        const StyleRole role = m_role;
        button->setIcon(material_icons::inkedIcon(
            glyph,
            [role](QIcon::Mode mode) {
                const QPalette palette = QApplication::palette();
                const auto colours = style_roles::fillOf(role, palette);
                if (!colours)
                    return palette.color(QPalette::ButtonText);
                const auto [fill, ink] = *colours;
                // As the sheet draws a disabled button's text.
                const QColor disabled = theme::mix(palette.color(QPalette::Window), fill, 0.45);
                return mode == QIcon::Disabled ? theme::mix(disabled, ink, 0.6) : ink;
            },
            material_icons::glyphSizeOf(button->icon())));
    }

    QWidget *m_widget;
    StyleRole m_role;
    QString m_extra;
};

const char *const carriedProperty = "styleRolesCarriedPalette";

bool hasSheetOrRole(const QWidget *widget)
{
    return !widget->styleSheet().isEmpty() || !widget->property(roleProperty).toString().isEmpty();
}

// Under a style sheet (its own or an ancestor's) Qt gives a widget the
// application's palette, not its parent's: the texts inside a panel given
// light colours of its own (a dark card in either theme) would take the
// theme's ink, at once and again after each change of theme. So a widget
// under a sheet that has no colours of its own takes the colours its nearest
// ancestor set through its palette, as it would without the sheet. An
// ancestor whose colours are a sheet's or a role's passes nothing on: a
// sheet's colours stay on the widgets its rules name.
void carryOwnPalette(QWidget *widget)
{
    if (widget->isWindow() || !widget->testAttribute(Qt::WA_StyleSheet))
        return;
    const bool carried = widget->property(carriedProperty).toBool();
    if (widget->testAttribute(Qt::WA_SetPalette) && !carried)
        return; // colours of its own, given by code or by a sheet's rule
    QWidget *source = widget->parentWidget();
    while (source && !source->isWindow()
        && (source->property(carriedProperty).toBool() || !source->testAttribute(Qt::WA_SetPalette)))
        source = source->parentWidget();
    const bool passes = source && source->testAttribute(Qt::WA_SetPalette)
        && !source->property(carriedProperty).toBool() && !hasSheetOrRole(source);
    if (passes) {
        widget->setProperty(carriedProperty, true);
        widget->setPalette(source->palette()); // its set roles only; the rest stays the theme's
    } else if (carried) {
        widget->setProperty(carriedProperty, QVariant());
        widget->setPalette(QPalette());
    }
}

// A new application palette reaches only the windows and the widgets whose
// palette was never set; a widget with a style sheet of its own keeps the
// palette it was polished with (its text stays dark on a page turned dark).
// So on each change every widget with a style sheet gets its sheet again,
// a role's made from the new palette, parents before their children, which
// then take the parents' new palette. Each widget polished or restyled under
// a sheet meanwhile takes its ancestor's own colours (carryOwnPalette).
class ThemeFollower : public QWidget {
public:
    static void ensure()
    {
        static QPointer<ThemeFollower> follower;
        if (!follower && qApp)
            follower = new ThemeFollower;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange) {
            // While a sheet is off for a moment the widgets under it look as
            // if they had no colours of their own: carry once it is back.
            m_refreshing = true;
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows)
                if (window != this)
                    refresh(window);
            m_refreshing = false;
            for (QWidget *window : windows) {
                if (window == this)
                    continue;
                for (QWidget *widget : window->findChildren<QWidget *>())
                    carryOwnPalette(widget);
            }
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After a widget's first polish (told to its parent) and after each
        // change of its style (a sheet set on it or above it, a new parent).
        if (m_refreshing)
            return false;
        if (event->type() == QEvent::ChildPolished) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                carryOwnPalette(child);
        } else if (event->type() == QEvent::StyleChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->testAttribute(Qt::WA_WState_Polished))
                carryOwnPalette(widget);
        }
        return false;
    }

private:
    ThemeFollower()
    {
        setObjectName(QStringLiteral("styleRoleThemeFollower"));
        setAttribute(Qt::WA_DontShowOnScreen);
        qApp->installEventFilter(this);
        // Gone with the application, never shown.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    }

    static void refresh(QWidget *root)
    {
        refreshOne(root);
        // Depth first, each widget before the ones inside it.
        for (QWidget *widget : root->findChildren<QWidget *>())
            refreshOne(widget);
    }

    static void refreshOne(QWidget *widget)
    {
        auto *keeper = dynamic_cast<RoleKeeper *>(
            widget->findChild<QObject *>(QStringLiteral("styleRoleKeeper"), Qt::FindDirectChildrenOnly));
        const QString sheet = keeper ? keeper->sheet() : widget->styleSheet();
        if (sheet.isEmpty())
            return;
        widget->setStyleSheet(QString());
        widget->setStyleSheet(sheet);
    }

    bool m_refreshing = false;
};

} // namespace

namespace style_roles {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor onColor(const QColor &background)
{
    return theme::onColor(background);
}

QColor color(Tone tone, const QPalette &palette)
{
    const bool dark = isDark(palette);
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::WindowText);
    switch (tone) {
    case Tone::Danger:
        return dark ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xB7, 0x1C, 0x1C);
    case Tone::Success:
        return dark ? QColor(0xA5, 0xD6, 0xA7) : QColor(0x1B, 0x5E, 0x20);
    case Tone::Warning:
        return dark ? QColor(0xFF, 0xE0, 0x82) : QColor(0x7A, 0x4F, 0x00);
    case Tone::Info:
        return dark ? QColor(0x90, 0xCA, 0xF9) : QColor(0x0D, 0x47, 0xA1);
    case Tone::Muted:
        return mix(text, window, dark ? 0.32 : 0.38);
    case Tone::CardBackground:
        return dark ? mix(base, QColor(Qt::white), 0.04) : QColor(Qt::white);
    case Tone::CardBorder:
        return mix(dark ? base : window, text, dark ? 0.22 : 0.16);
    case Tone::PillBackground:
        return mix(window, palette.color(QPalette::Highlight), dark ? 0.22 : 0.16);
    case Tone::Accent:
        return palette.color(QPalette::Highlight);
    case Tone::OnAccent:
        return onColor(palette.color(QPalette::Highlight));
    case Tone::OnTone:
        return dark ? QColor(Qt::black) : QColor(Qt::white);
    case Tone::Focus: {
        // The theme's main colour as the palette shows it, where it stands
        // out from the page (a pale main colour chosen for the light theme
        // would not): the text colour otherwise.
        const QColor accent = palette.color(QPalette::Highlight);
        return theme::contrast(accent, window) >= 3.0 ? accent : text;
    }
    }
    return text;
}

QColor focusColorOn(const QColor &background, const QPalette &palette)
{
    const QColor focus = color(Tone::Focus, palette);
    return theme::contrast(focus, background) >= 3.0 ? focus : onColor(background);
}

namespace {

    QColor ownSurfaceOf(const QWidget *widget)
    {
        const QPalette palette = widget->palette();
        const QString role = widget->property(roleProperty).toString();
        for (const StyleRole filled :
            { StyleRole::DangerButton, StyleRole::PrimaryButton, StyleRole::SuccessButton, StyleRole::WarningButton }) {
            if (role == nameOf(filled))
                return fillOf(filled, QApplication::palette())->first;
        }
        if (role == nameOf(StyleRole::Card) || role == nameOf(StyleRole::Chip))
            return color(Tone::CardBackground, QApplication::palette());
        if (role == nameOf(StyleRole::Band) || role == nameOf(StyleRole::PrimaryBar))
            return color(Tone::Accent, QApplication::palette());
        switch (widget->backgroundRole()) {
        case QPalette::Base:
        case QPalette::AlternateBase:
            return palette.color(QPalette::Base);
        case QPalette::Button:
            return palette.color(QPalette::Button);
        default:
            return palette.color(QPalette::Window);
        }
    }

} // namespace

QColor surfaceOf(const QWidget *widget)
{
    // A control drawn see-through (a title button with a transparent
    // background) stands on what is under it.
    const QColor own = ownSurfaceOf(widget);
    if (own.alpha() == 255 || !widget->parentWidget())
        return QColor(own.red(), own.green(), own.blue());
    const QColor under = surfaceOf(widget->parentWidget());
    const qreal a = own.alphaF();
    return QColor::fromRgbF(own.redF() * a + under.redF() * (1 - a), own.greenF() * a + under.greenF() * (1 - a),
        own.blueF() * a + under.blueF() * (1 - a));
}

QColor color(Tone tone)
{
    return color(tone, QApplication::palette());
}

QColor noticeBackground(Tone tone, const QPalette &palette)
{
    return mix(palette.color(QPalette::Window), color(tone, palette), isDark(palette) ? 0.16 : 0.08);
}

QString nameOf(StyleRole role)
{
    switch (role) {
    case StyleRole::Card:
        return QStringLiteral("card");
    case StyleRole::Pill:
        return QStringLiteral("pill");
    case StyleRole::Heading:
        return QStringLiteral("heading");
    case StyleRole::Title:
        return QStringLiteral("title");
    case StyleRole::Strong:
        return QStringLiteral("strong");
    case StyleRole::Muted:
        return QStringLiteral("muted");
    case StyleRole::Caption:
        return QStringLiteral("caption");
    case StyleRole::Danger:
        return QStringLiteral("danger");
    case StyleRole::Success:
        return QStringLiteral("success");
    case StyleRole::Warning:
        return QStringLiteral("warning");
    case StyleRole::Info:
        return QStringLiteral("info");
    case StyleRole::DangerButton:
        return QStringLiteral("dangerButton");
    case StyleRole::PrimaryButton:
        return QStringLiteral("primaryButton");
    case StyleRole::SuccessButton:
        return QStringLiteral("successButton");
    case StyleRole::LinkButton:
        return QStringLiteral("linkButton");
    case StyleRole::DangerNotice:
        return QStringLiteral("dangerNotice");
    case StyleRole::WarningNotice:
        return QStringLiteral("warningNotice");
    case StyleRole::SuccessNotice:
        return QStringLiteral("successNotice");
    case StyleRole::InfoNotice:
        return QStringLiteral("infoNotice");
    case StyleRole::Outline:
        return QStringLiteral("outline");
    case StyleRole::DangerOutline:
        return QStringLiteral("dangerOutline");
    case StyleRole::Divider:
        return QStringLiteral("divider");
    case StyleRole::Badge:
        return QStringLiteral("badge");
    case StyleRole::OutlineButton:
        return QStringLiteral("outlineButton");
    case StyleRole::WarningButton:
        return QStringLiteral("warningButton");
    case StyleRole::Chip:
        return QStringLiteral("chip");
    case StyleRole::Band:
        return QStringLiteral("band");
    case StyleRole::BrandHeader:
        return QStringLiteral("brandHeader");
    case StyleRole::PrimaryHeader:
        return QStringLiteral("primaryHeader");
    case StyleRole::PrimaryBar:
        return QStringLiteral("primaryBar");
    }
    return QString();
}

std::optional<std::pair<QColor, QColor>> fillOf(StyleRole role, const QPalette &palette)
{
    // A filled button keeps a strong colour in both themes; its text takes
    // whichever of black and white reads on it.
    const bool dark = isDark(palette);
    QColor fill;
    switch (role) {
    case StyleRole::DangerButton:
        fill = dark ? QColor(0xE5, 0x39, 0x35) : QColor(0xC6, 0x28, 0x28);
        break;
    case StyleRole::PrimaryButton:
        return std::pair { color(Tone::Accent, palette), color(Tone::OnAccent, palette) };
    case StyleRole::SuccessButton:
        fill = dark ? QColor(0x43, 0xA0, 0x47) : QColor(0x2E, 0x7D, 0x32);
        break;
    case StyleRole::WarningButton:
        fill = dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00);
        break;
    default:
        return std::nullopt;
    }
    return std::pair { fill, onColor(fill) };
}

QString sheetOf(StyleRole role, const QPalette &palette)
{
    const QString selector = QStringLiteral("*[styleRole=\"") + nameOf(role) + QStringLiteral("\"]");
    const auto rule
        = [&selector](const QString &body) { return selector + QStringLiteral(" { ") + body + QStringLiteral(" }"); };
    const auto filled = [&selector, &palette](const QColor &fill, const QColor &ink) {
        const QColor disabled = mix(palette.color(QPalette::Window), fill, 0.45);
        return selector + QStringLiteral(" { background-color: ") + css(fill) + QStringLiteral("; color: ") + css(ink)
            + QStringLiteral("; border: none; border-radius: 6px; padding: 6px 14px; }") + QLatin1Char(' ') + selector
            + QStringLiteral(":disabled { background-color: ") + css(disabled) + QStringLiteral("; color: ")
            + css(mix(disabled, ink, 0.6)) + QStringLiteral("; }");
    };
    // A table's heading row: its sections filled, the text bold.
    const auto headerRow = [&selector](const QColor &fill, const QColor &ink) {
        return selector + QStringLiteral("::section { background-color: ") + css(fill) + QStringLiteral("; color: ")
            + css(ink) + QStringLiteral("; font-weight: bold; padding: 4px; border: none; }");
    };
    const auto notice = [&rule, &palette](Tone tone) {
        return rule(QStringLiteral("background-color: ") + css(noticeBackground(tone, palette))
            + QStringLiteral("; color: ") + css(color(tone, palette)) + QStringLiteral("; border: 1px solid ")
            + css(color(tone, palette)) + QStringLiteral("; border-radius: 6px; padding: 8px;"));
    };
    const auto ink = [&rule, &palette](Tone tone) {
        return rule(QStringLiteral("color: ") + css(color(tone, palette)) + QLatin1Char(';'));
    };
    switch (role) {
    case StyleRole::Card:
        return rule(QStringLiteral("background-color: ") + css(color(Tone::CardBackground, palette))
            + QStringLiteral("; border: 1px solid ") + css(color(Tone::CardBorder, palette))
            + QStringLiteral("; border-radius: 12px;"));
    case StyleRole::Pill:
        return rule(QStringLiteral("background-color: ") + css(color(Tone::PillBackground, palette))
            + QStringLiteral("; color: ") + css(palette.color(QPalette::WindowText))
            + QStringLiteral("; border-radius: 10px; padding: 2px 8px;"));
    case StyleRole::Heading:
        return rule(QStringLiteral("font-size: 22px; font-weight: bold;"));
    case StyleRole::Title:
        return rule(QStringLiteral("font-size: 18px; font-weight: bold;"));
    case StyleRole::Strong:
        return rule(QStringLiteral("font-weight: bold;"));
    case StyleRole::Muted:
        return ink(Tone::Muted);
    case StyleRole::Caption:
        return rule(
            QStringLiteral("color: ") + css(color(Tone::Muted, palette)) + QStringLiteral("; font-size: 11px;"));
    case StyleRole::Danger:
        return ink(Tone::Danger);
    case StyleRole::Success:
        return ink(Tone::Success);
    case StyleRole::Warning:
        return ink(Tone::Warning);
    case StyleRole::Info:
        return ink(Tone::Info);
    case StyleRole::DangerButton:
    case StyleRole::PrimaryButton:
    case StyleRole::SuccessButton:
    case StyleRole::WarningButton: {
        const auto [fill, ink] = *fillOf(role, palette);
        return filled(fill, ink);
    }
    case StyleRole::LinkButton:
        return rule(QStringLiteral("color: ") + css(palette.color(QPalette::Link))
            + QStringLiteral("; background: transparent; border: none; padding: 0 4px;"));
    case StyleRole::DangerNotice:
        return notice(Tone::Danger);
    case StyleRole::WarningNotice:
        return notice(Tone::Warning);
    case StyleRole::SuccessNotice:
        return notice(Tone::Success);
    case StyleRole::InfoNotice:
        return notice(Tone::Info);
    case StyleRole::Outline:
        return rule(QStringLiteral("border: 1px solid ") + css(color(Tone::CardBorder, palette))
            + QStringLiteral("; border-radius: 4px;"));
    case StyleRole::DangerOutline:
        return rule(QStringLiteral("border: 1px solid ") + css(color(Tone::Danger, palette))
            + QStringLiteral("; border-radius: 4px;"));
    case StyleRole::Divider:
        return rule(QStringLiteral("background-color: ") + css(color(Tone::CardBorder, palette))
            + QStringLiteral("; border: none; border-radius: 2px;"));
    case StyleRole::OutlineButton: {
        const QColor accent = color(Tone::Accent, palette);
        // The accent as text on the page: its own shade where it reads, the
        // palette's link colour (made for text) where it does not.
        const QColor ink
            = theme::contrast(accent, palette.color(QPalette::Window)) >= 4.5 ? accent : palette.color(QPalette::Link);
        return rule(QStringLiteral("border: 1px solid ") + css(ink) + QStringLiteral("; color: ") + css(ink)
            + QStringLiteral("; background: transparent; border-radius: 6px; padding: 7px 12px;"));
    }
    case StyleRole::Chip:
        return rule(QStringLiteral("border: 1px solid ") + css(color(Tone::CardBorder, palette))
                   + QStringLiteral("; border-radius: 14px; padding: 5px 12px; background-color: ")
                   + css(color(Tone::CardBackground, palette)) + QStringLiteral("; color: ")
                   + css(palette.color(QPalette::WindowText)) + QStringLiteral(";"))
            + QLatin1Char(' ') + selector + QStringLiteral(":checked { background-color: ")
            + css(color(Tone::PillBackground, palette)) + QStringLiteral("; border-color: ")
            + css(color(Tone::Accent, palette)) + QStringLiteral("; font-weight: bold; }");
    case StyleRole::Band:
        return rule(QStringLiteral("background-color: ") + css(color(Tone::Accent, palette))
            + QStringLiteral("; color: ") + css(color(Tone::OnAccent, palette))
            + QStringLiteral("; font-weight: bold; border-radius: 6px; padding: 8px 12px;"));
    case StyleRole::BrandHeader: {
        const QColor indigo(0x4B, 0x00, 0x82);
        return headerRow(indigo, onColor(indigo));
    }
    case StyleRole::PrimaryHeader:
        return headerRow(color(Tone::Accent, palette), color(Tone::OnAccent, palette));
    case StyleRole::PrimaryBar:
        // The border in the bar's colour: without one Qt draws no round corner.
        return rule(QStringLiteral("background-color: ") + css(color(Tone::Accent, palette))
            + QStringLiteral("; color: ") + css(color(Tone::OnAccent, palette)) + QStringLiteral("; border: 1px solid ")
            + css(color(Tone::Accent, palette))
            + QStringLiteral("; border-bottom-left-radius: 8px; border-bottom-right-radius: 8px;"));
    case StyleRole::Badge: {
        const QColor red(0xE5, 0x39, 0x35);
        return rule(QStringLiteral("background-color: ") + css(red) + QStringLiteral("; color: ") + css(onColor(red))
            + QStringLiteral("; border-radius: 9px; padding: 0 4px;"));
    }
    }
    return QString();
}

void clear(QWidget *widget)
{
    if (!widget)
        return;
    delete widget->findChild<QObject *>(QStringLiteral("styleRoleKeeper"), Qt::FindDirectChildrenOnly);
    widget->setProperty(roleProperty, QVariant());
    widget->setStyleSheet(QString());
}

void followThemeChanges()
{
    ThemeFollower::ensure();
}

void apply(QWidget *widget, StyleRole role, const QString &extra)
{
    if (!widget)
        return;
    ThemeFollower::ensure();
    widget->setProperty(roleProperty, nameOf(role));
    auto *found = widget->findChild<QObject *>(QStringLiteral("styleRoleKeeper"), Qt::FindDirectChildrenOnly);
    if (auto *keeper = dynamic_cast<RoleKeeper *>(found))
        keeper->set(role, extra);
    else
        new RoleKeeper(widget, role, extra);
}

} // namespace style_roles
