// The look of the whole program, taken from ThemeNotifier: the Fusion style
// with a light or dark palette derived from the three theme colours, the
// application font, and the app bar (primary colour, 40 px, white content).
#pragma once

#include "core/theme_notifier.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class QApplication;
class QWidget;

namespace theme {

// The family name the program's texts ask for. The shipped font is
// registered under it, so QFont("Pluto") finds it.
inline const QString fontAlias = QStringLiteral("Pluto");

// Registers the program's family (Noto Sans) under fontAlias once: the
// system's faces when it has them, else the ones shipped in assets/fonts.
// Returns the family; the application's default family when neither is there.
QString installAppFonts();
// The family the program's texts use (installAppFonts's result).
QString appFontFamily();
// The application font at a pixel size and weight.
QFont appFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Colour arithmetic the theme and the style roles share: `t` of the way from
// `a` to `b`; the contrast ratio of two colours (1 to 21); black or white,
// whichever reads better on `background`.
QColor mix(const QColor &a, const QColor &b, double t);
double contrast(const QColor &a, const QColor &b);
QColor onColor(const QColor &background);

struct Colors {
    QColor primary;
    QColor secondary;
    QColor tertiary;
    bool dark = false;
};
Colors colorsOf(const ThemeNotifier &theme);

// Window, base, text and button colours are tinted with the primary colour;
// the selection is the primary colour itself in the light theme and a light
// tone of it in the dark one; links take the secondary colour, visited links
// the tertiary.
QPalette paletteFor(const Colors &colors);

constexpr int appBarHeight = 40;
inline QColor appBarForeground()
{
    return QColor(Qt::white);
}
// "Pluto", 18 px, bold.
QFont appBarTitleFont();
// Gives a bar the app bar's look: the primary colour exactly as its
// background, white text and icons, fixed height.
void styleAppBar(QWidget *bar, const QColor &primary);
// Styles `bar` as an app bar in the primary colour of `notifier` (the default
// primary colour without one), and again on every change of the notifier for
// as long as the bar exists.
void followTheme(QWidget *bar, const ThemeNotifier *notifier);
// The same with the run's theme (AppShared).
void followTheme(QWidget *bar);

// Fills the parts of `widget` that `selector` names ("QHeaderView::section",
// "QLabel") with the secondary colour of `notifier` (the default secondary
// colour without one) in white bold text, plus `extra` rules of layout
// only, and again on every change of the notifier for as long as the widget
// exists: a table's heading row or a total bar on the secondary colour,
// the same in the light and the dark theme.
void followSecondary(
    QWidget *widget, const QString &selector, const ThemeNotifier *notifier, const QString &extra = QString());
// The same with the run's theme (AppShared).
void followSecondary(QWidget *widget, const QString &selector, const QString &extra = QString());

// Applies style, palette and font to the application.
void applyTo(QApplication *app, const ThemeNotifier &theme);

} // namespace theme

// Keeps the application and its app bars following the theme: applies it at
// once and again on every change of the notifier.
class ThemeController : public QObject {
    Q_OBJECT
public:
    explicit ThemeController(ThemeNotifier *theme, QApplication *app, QObject *parent = nullptr);

    // Styles the bar now and after every change until the bar is destroyed.
    void addAppBar(QWidget *bar);
    void apply();

private:
    QPointer<ThemeNotifier> m_theme;
    QApplication *m_app;
};
