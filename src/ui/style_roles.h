// The named looks a screen gives its widgets instead of colours of its own:
// a card, a pill, a heading, muted or danger text, a filled danger button, a
// warning notice... Each look is made from the application palette (the
// theme's colours, light or dark) and made again when the theme changes, so
// every screen reads well in both themes. Painting code (delegates, charts)
// takes the same colours from color().
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

enum class StyleRole {
    Card, // a raised surface with a thin border and round corners
    Pill, // a small rounded tag
    Heading, // the large bold name of a detail
    Title, // a section's bold title
    Strong, // bold text
    Muted, // secondary text
    Caption, // small secondary text
    Danger, // text of an error or of a destructive command
    Success,
    Warning,
    Info,
    DangerButton, // a filled button of a destructive command
    PrimaryButton, // a filled button in the theme's main colour
    SuccessButton,
    LinkButton, // a flat button drawn as a link
    DangerNotice, // a tinted box with a message
    WarningNotice,
    SuccessNotice,
    InfoNotice,
    Outline, // a thin border with round corners (a field's box)
    DangerOutline, // the same in the danger colour (a field with an error)
    Divider, // a filled line or handle in the border colour
    Badge, // a small filled count (unread messages)
    OutlineButton, // a button drawn by its border and text in the theme's main colour
    WarningButton, // a filled button of a secondary command (add a combo)
    Chip, // a checkable choice among several (a category); checked: tinted and bold
    Band, // a card's heading bar: bold text on the theme's main colour
    BrandHeader, // a table's heading row in the brand's indigo with white bold text, in either theme
    PrimaryHeader, // a table's heading row in the theme's main colour with the text colour on it
    PrimaryBar, // a bar in the theme's main colour with the text colour on it, round lower corners
};

namespace style_roles {

enum class Tone {
    Danger,
    Success,
    Warning,
    Info,
    Muted,
    CardBackground,
    CardBorder,
    PillBackground,
    Accent, // the theme's main colour as the palette shows it
    OnAccent, // text on Accent
    OnTone, // text on a filled Danger, Success, Warning or Info
    Focus, // the frame around the control that has the keyboard's focus
};

// Whether `palette` is a dark one.
bool isDark(const QPalette &palette);
// The colour of a tone in `palette` (the application's by default).
QColor color(Tone tone, const QPalette &palette);
QColor color(Tone tone);
// The focus frame's colour over `background`: the Focus tone, or black or
// white where the tone would not stand out from it (a filled button in the
// theme's main colour, the app bar).
QColor focusColorOn(const QColor &background, const QPalette &palette);
// What `widget` is drawn on: its role's fill (a filled button, a card, a
// chip), the field colour of a field, list or table, else its palette's
// own background (the app bar's colour inside the app bar).
QColor surfaceOf(const QWidget *widget);
// The tinted background of a notice of the tone.
QColor noticeBackground(Tone tone, const QPalette &palette);
// Black or white, whichever reads better on `background`.
QColor onColor(const QColor &background);
// The fill and the text colour of a filled button's role (DangerButton,
// PrimaryButton, SuccessButton, WarningButton); none for any other role. A
// filled button's glyph icon is drawn in its text colour.
std::optional<std::pair<QColor, QColor>> fillOf(StyleRole role, const QPalette &palette);

// The style sheet of a role in `palette`; it styles only the widget that
// carries the role, never the widgets inside it.
QString sheetOf(StyleRole role, const QPalette &palette);
// The role's name ("card", "dangerButton"), kept in the widget's
// "styleRole" property.
QString nameOf(StyleRole role);

// Gives `widget` the role's look now and after every change of theme, for
// as long as the widget exists; `extra` adds rules of layout only (padding,
// a fixed radius), never a colour. A second call replaces the first.
void apply(QWidget *widget, StyleRole role, const QString &extra = QString());
// Takes the widget's role away: its plain look again.
void clear(QWidget *widget);
// From now on, on each change of the application palette, every widget with
// a style sheet (a role's or its own) is styled again from the new palette.
// apply() starts it too; the theme calls it when it first sets the palette.
void followThemeChanges();

} // namespace style_roles
