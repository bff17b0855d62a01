// A command offered on every row of a list ("Ver", "Editar", "Imprimir"):
// drawn as an icon in the table's actions column (its text the icon's
// tooltip) and on each card, and in the row's context menu.
#pragma once

#include "data/json.h"
#include "ui/style_roles.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QMenu;

// What a row action is to the keyboard: Enter (and a double click) runs the
// row's Open action, Supr its Delete action.
enum class RowRole { Other, Open, Delete };

// Name the optional members when filling one in (`.offered = …`,
// `.tooltip = …`): two of them have the same type.
struct RowAction {
    QString icon; // a Material icon name
    QString text; // the tooltip and the menu entry
    std::function<void(const Json &record)> run;
    // When set, the action is offered only on the records it accepts: not
    // drawn, not clickable and greyed in the menu on the others.
    std::function<bool(const Json &record)> offered = {};
    // When set, a record the action is not offered on still shows it, greyed
    // and not clickable, with this text as its tooltip.
    std::function<QString(const Json &record)> notOffered = {};
    // With `notOffered`: whether a card too shows it greyed (in its icons,
    // buttons and menu), or leaves it out where the table greys it.
    bool greyedOnCards = true;
    // When set, the tooltip a record's icon shows in the table (else `text`).
    std::function<QString(const Json &record)> tooltip = {};
    RowRole role = RowRole::Other;
    // When set, the tone of the icon where it is offered (else the palette's
    // button text); a greyed icon stays grey.
    std::optional<style_roles::Tone> tone = {};
    // How a card draws the action: its icon alone (Icon), or a button with
    // its icon and text, filled in the theme's main colour (Filled) or drawn
    // by its border and text in that colour (Outlined). The table's actions
    // column always shows the icon.
    enum class CardButton { Icon, Filled, Outlined };
    CardButton cardButton = CardButton::Icon;
};

namespace row_actions {
constexpr int iconSize = 20;
constexpr int cellSize = 28; // the square each icon is clicked in
QIcon iconOf(const RowAction &action, const QColor &color);
bool offeredOn(const RowAction &action, const Json &record);
// Whether a record the action is not offered on still shows it greyed, in a
// table row or on a card.
bool greyedWhereNotOffered(const RowAction &action, bool onCard);
// The tooltip of the action on a record: its text, the not-offered text, or
// empty when it is not drawn there.
QString tooltipOn(const RowAction &action, const Json &record, bool onCard = false);

// Whether `event` asks for the current row's commands from the keyboard:
// the Menu key, Shift+F10, or the platform's own keyboard context request.
bool asksRowMenu(const QEvent *event);
// Makes the first enabled command of `menu` the one the arrows and Enter
// start from, as a menu opened by a key wants.
void readyFirstCommand(QMenu *menu);
}
