// What the module frame's three screens (module_screens.h) share: the
// column they stand in, the scroll area of a form or a detail, the read of one
// record, the permission check and the watch that reloads a page shown again.
#pragma once

#include "data/json.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class AuthService;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace module_parts {

// The calls run holding their function, and with it the service, until
// they end: the screen that started them may be gone by then. The record
// read must be an object.
QCoro::Task<Json> readHeld(std::function<QCoro::Task<Json>(qint64)> call, qint64 id);
QCoro::Task<void> done();
bool holds(const AuthService *session, const QString &permission);
// A module screen's column: the app bar over the rest.
QVBoxLayout *columnOf(QWidget *screen);
// The scroll area a form or a detail sits in, so that a short window reaches
// all of it; the content no wider than a comfortable line, at the left.
QScrollArea *scrolled(QWidget *content);

// Runs `again` each time `page` shows again after a page opened over it was
// closed (not the first time it shows, nor when the window comes back).
class ShownAgain : public QObject {
public:
    ShownAgain(QWidget *page, std::function<void()> again);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_again;
    bool m_left = false;
};

} // namespace module_parts
