// The menu of picture sources that a photo button opens: waits for it under
// the button and chooses one of its entries ("gallery", "camera", "file").
#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QWidget>

inline QMenu *openSourceMenu(QWidget *anchor)
{
    QMenu *shown = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QMenu *menu : anchor->findChildren<QMenu *>(QStringLiteral("fuenteMenu"))) {
            if (menu->isVisible())
                shown = menu;
        }
        return shown != nullptr;
    });
    return shown;
}

inline QStringList sourceTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// True when the menu opened and held the entry.
inline bool chooseSource(QWidget *anchor, const char *entry)
{
    QMenu *menu = openSourceMenu(anchor);
    QAction *action = menu ? menu->findChild<QAction *>(QString::fromLatin1(entry)) : nullptr;
    if (!action)
        return false;
    action->trigger();
    return true;
}
