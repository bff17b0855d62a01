/*
 * Makes an auto-raised tool button that `parent` owns, with its object name set for lookups.
 */
#include "ui/screen_parts.h"

#include "ui/material_icons.h"
#include "ui/theme.h"

#include <QToolButton>

namespace screen_parts {

QToolButton *appBarButton(
    const QString &icon, const QString &tooltip, const QString &name, QWidget *parent, const QColor &color)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // An omitted colour arrives as an invalid QColor, which selects the theme's foreground here.
    button->setIcon(material_icons::icon(icon, color.isValid() ? color : theme::appBarForeground(), 24));
    return button;
}

} // namespace screen_parts
