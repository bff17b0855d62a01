#pragma once
// What a card's menu button offers, as the list screens' tests read it: the
// button pressed as a user would, the menu read and closed again.

#include "ui/frames/card_delegate.h"
#include "ui/frames/paged_list_view.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTest>

#include <utility>

namespace testsupport {

// Each entry of the menu of the card of `row` (the cards shown), with
// whether it can be chosen; empty when no menu opened.
inline QList<std::pair<QString, bool>> cardMenuEntries(PagedListView *list, int row)
{
    QListView *cards = list->cards();
    const QRect card = cards->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, list->cardDelegate()->actionRect(card, 0).center());
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            for (QMenu *open : list->findChildren<QMenu *>()) {
                if (open->isVisible())
                    menu = open;
            }
            return menu != nullptr;
        }))
        return {};
    QList<std::pair<QString, bool>> entries;
    for (const QAction *action : menu->actions())
        entries.append({ action->text(), action->isEnabled() });
    menu->close();
    return entries;
}

} // namespace testsupport
