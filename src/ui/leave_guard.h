// Unsaved input and leaving a page: a widget that holds input the user may
// lose (a form, the sale editor) says so through watch(); the router asks
// "¿Descartar los cambios?" before a back, a replacement or a menu choice
// takes away a page holding such a widget, and never asks for a page without
// one.
#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace leave_guard {

inline const QString title = QStringLiteral("Cambios sin guardar");
inline const QString question = QStringLiteral("¿Descartar los cambios?");
inline const QString discardText = QStringLiteral("Descartar");
inline const QString stayText = QStringLiteral("Seguir editando");

// `widget` holds unsaved input while `hasChanges` says so, for as long as
// the widget exists.
void watch(QWidget *widget, std::function<bool()> hasChanges);
// Whether any watched widget inside `page` (the page itself included) has
// unsaved input.
bool hasChanges(const QWidget *page);
bool anyHasChanges(const QList<QWidget *> &pages);

// Asks the question over `parent` (read only before the wait); true when
// the user chose to discard. Escape and closing the dialog answer no.
QCoro::Task<bool> askDiscard(QWidget *parent);

} // namespace leave_guard
