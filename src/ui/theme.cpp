#include "ui/theme.h"

#include "core/assets.h"
#include "ui/app_shared.h"
#include "ui/focus_frame.h"
#include "ui/style_roles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>

namespace {

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QString &loadedFamily()
{
    static QString family;
    return family;
}

} // namespace

namespace theme {

QColor mix(const QColor &a, const QColor &b, double t)
{
    const auto channel = [t](int x, int y) { return int(std::lround(x * (1.0 - t) + y * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

namespace {

    double luminance(const QColor &c)
    {
        const auto linear = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    }

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black or white, whichever reads better on `background`.
QColor onColor(const QColor &background)
{
    // Pure black, not the text colour: it keeps every background above the
    // 4.5:1 contrast that small text needs.
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return contrast(white, background) >= contrast(black, background) ? white : black;
}

QString installAppFonts()
{
    static bool attempted = false;
    if (attempted)
        return appFontFamily();
    attempted = true;

    QString family;
    // The system's own faces of the family when it has both (Debian's
    // fonts-noto-core): the shipped files, the same family, are read and
    // parsed at start only where the system lacks them.
    const QString shipped = QStringLiteral("Noto Sans");
    const QStringList styles = QFontDatabase::hasFamily(shipped) ? QFontDatabase::styles(shipped) : QStringList();
    const bool onSystem = styles.contains(QStringLiteral("Regular")) && styles.contains(QStringLiteral("Bold"));
    if (onSystem)
        family = shipped;
    for (const QString &file :
        { QStringLiteral("fonts/NotoSans-Regular.ttf"), QStringLiteral("fonts/NotoSans-Bold.ttf") }) {
        if (onSystem)
            break;
        const int id = QFontDatabase::addApplicationFont(assetPath(file));
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty())
            family = families.constFirst();
    }
    if (!family.isEmpty()) {
        loadedFamily() = family;
        QFont::insertSubstitution(fontAlias, family);
    }
    return appFontFamily();
}

QString appFontFamily()
{
    if (!loadedFamily().isEmpty())
        return loadedFamily();
    return QGuiApplication::font().family();
}

QFont appFont(int pixelSize, QFont::Weight weight)
{
    QFont font(appFontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

Colors colorsOf(const ThemeNotifier &theme)
{
    return Colors { QColor::fromRgba(theme.primaryColor()), QColor::fromRgba(theme.secondaryColor()),
        QColor::fromRgba(theme.tertiaryColor()), theme.isDark() };
}

QPalette paletteFor(const Colors &colors)
{
    // The colours are used opaque: a half-transparent theme colour would let
    // whatever lies under a window show through its surfaces.
    QColor primary = colors.primary;
    primary.setAlpha(255);
    QColor secondary = colors.secondary;
    secondary.setAlpha(255);
    QColor tertiary = colors.tertiary;
    tertiary.setAlpha(255);
    const QColor white(Qt::white);

    QColor window, base, alternateBase, button, text, placeholder, highlight, link, linkVisited, toolTipBase,
        toolTipText;
    if (!colors.dark) {
        const QColor surface(0xFF, 0xFB, 0xFE);
        window = mix(surface, primary, 0.05);
        base = white;
        alternateBase = mix(white, primary, 0.06);
        button = mix(surface, primary, 0.10);
        text = QColor(0x1C, 0x1B, 0x1F);
        placeholder = QColor(0x79, 0x74, 0x7E);
        highlight = primary;
        link = secondary;
        linkVisited = tertiary;
        toolTipBase = QColor(0x31, 0x30, 0x33);
        toolTipText = QColor(0xF4, 0xEF, 0xF4);
    } else {
        const QColor surface(0x14, 0x12, 0x18);
        // Fields and tables a step lighter than the page: a field's edge,
        // drawn darker than the page, would not set it apart on its own.
        const QColor container(0x2B, 0x29, 0x30);
        window = mix(surface, primary, 0.08);
        base = mix(container, primary, 0.05);
        alternateBase = mix(container, primary, 0.12);
        button = mix(container, primary, 0.18);
        text = QColor(0xE6, 0xE1, 0xE5);
        placeholder = QColor(0x93, 0x8F, 0x99);
        // A dark theme selects with a light tone of the primary colour, as
        // the dark primary itself would vanish on the dark surfaces.
        highlight = mix(primary, white, 0.45);
        link = mix(secondary, white, 0.35);
        linkVisited = mix(tertiary, white, 0.35);
        toolTipBase = text;
        toolTipText = QColor(0x31, 0x30, 0x33);
    }

    QPalette pal(button, window);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, alternateBase);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::BrightText, white);
    pal.setColor(QPalette::Highlight, highlight);
    pal.setColor(QPalette::HighlightedText, onColor(highlight));
    pal.setColor(QPalette::Link, link);
    pal.setColor(QPalette::LinkVisited, linkVisited);
    pal.setColor(QPalette::ToolTipBase, toolTipBase);
    pal.setColor(QPalette::ToolTipText, toolTipText);

    const QColor disabledText = withAlpha(text, 97); // 38 % of the text colour
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        pal.setColor(QPalette::Disabled, role, disabledText);
    pal.setColor(QPalette::Disabled, QPalette::Highlight, mix(window, highlight, 0.38));
    pal.setColor(QPalette::Disabled, QPalette::Button, mix(window, button, 0.6));
    return pal;
}

QFont appBarTitleFont()
{
    QFont font(fontAlias);
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    return font;
}

void styleAppBar(QWidget *bar, const QColor &primary)
{
    if (!bar)
        return;
    bar->setFixedHeight(appBarHeight);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        pal.setColor(group, QPalette::Window, primary);
        pal.setColor(group, QPalette::Button, primary);
        pal.setColor(group, QPalette::WindowText, appBarForeground());
        pal.setColor(group, QPalette::ButtonText, appBarForeground());
        pal.setColor(group, QPalette::Text, appBarForeground());
    }
    bar->setPalette(pal);
}

void followTheme(QWidget *bar, const ThemeNotifier *notifier)
{
    if (!bar)
        return;
    const auto restyle = [bar, notifier] {
        styleAppBar(bar, QColor::fromRgba(notifier ? notifier->primaryColor() : theme_defaults::primary));
    };
    restyle();
    // The bar is the connection's context: a bar that is gone is not styled.
    if (notifier)
        QObject::connect(notifier, &ThemeNotifier::changed, bar, restyle);
}

void followTheme(QWidget *bar)
{
    followTheme(bar, AppShared::current().theme);
}

void followSecondary(QWidget *widget, const QString &selector, const ThemeNotifier *notifier, const QString &extra)
{
    if (!widget)
        return;
    // Without a border of its own the style would shade the fill (a
    // header's gradient) instead of laying it flat.
    const auto restyle = [widget, selector, notifier, extra] {
        QColor fill = QColor::fromRgba(notifier ? notifier->secondaryColor() : theme_defaults::secondary);
        fill.setAlpha(255);
        widget->setStyleSheet(selector + QStringLiteral(" { background-color: ") + fill.name()
            + QStringLiteral("; color: white; font-weight: bold; border: none; ") + extra + QStringLiteral(" }"));
    };
    restyle();
    // The widget is the connection's context: one that is gone is not styled.
    if (notifier)
        QObject::connect(notifier, &ThemeNotifier::changed, widget, restyle);
}

void followSecondary(QWidget *widget, const QString &selector, const QString &extra)
{
    followSecondary(widget, selector, AppShared::current().theme, extra);
}

void applyTo(QApplication *app, const ThemeNotifier &theme)
{
    if (!app)
        return;
    installAppFonts();
    if (app->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(paletteFor(colorsOf(theme)));
    style_roles::followThemeChanges();
    // The focused control is framed in every screen, in both themes.
    focus_frame::install();
    QFont font = QApplication::font();
    font.setFamily(appFontFamily());
    QApplication::setFont(font);
}

} // namespace theme

ThemeController::ThemeController(ThemeNotifier *theme, QApplication *app, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
    , m_app(app)
{
    if (m_theme)
        connect(m_theme, &ThemeNotifier::changed, this, &ThemeController::apply);
    apply();
}

void ThemeController::addAppBar(QWidget *bar)
{
    if (m_theme)
        theme::followTheme(bar, m_theme);
}

void ThemeController::apply()
{
    if (!m_theme)
        return;
    theme::applyTo(m_app, *m_theme);
}
