// What the walks over the route table judge a control by, read on their own
// from Qt's widgets rather than from the program's focus rules, so that a
// fault in those rules shows: what takes the user's input, and letting the
// posted layouts, events and deletions of a step run.
#pragma once

#include "ui/date_fields.h"
#include "ui/frames/form_view.h"
#include "ui/searchable_select_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <functional>

namespace walk_checks {

// Whether a widget between `w` and `scope` is one `is` takes.
inline bool inside(const QWidget *w, const QWidget *scope, const std::function<bool(const QWidget *)> &is)
{
    for (const QWidget *p = w->parentWidget(); p && p != scope; p = p->parentWidget()) {
        if (is(p))
            return true;
    }
    return false;
}

// A part of a control rather than a control of its own: a line's clear
// button, a calendar's arrows, a spin box's or a drop-down's parts.
inline bool isPartOfAControl(const QWidget *w, const QWidget *scope)
{
    return inside(w, scope, [](const QWidget *p) {
        return qobject_cast<const QLineEdit *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p);
    });
}

// What the user types or chooses into, as the field a page or dialog opens
// on: a line (a drop-down's or spin box's own included), a number, a
// drop-down, a multi-line text, a picker, a date, or whatever a form holds
// as one of its fields.
inline bool takesInput(const QWidget *w, const QWidget *scope)
{
    if (!w)
        return false;
    if (isPartOfAControl(w, scope) && !qobject_cast<const QLineEdit *>(w))
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly() && !inside(w, scope, [](const QWidget *p) {
            return qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QAbstractItemView *>(p);
        });
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const SearchableSelectFieldBase *>(w))
        return true;
    // A date field is a button showing the date.
    if (qobject_cast<const QAbstractButton *>(w) && inside(w, scope, [](const QWidget *p) {
            return qobject_cast<const DateField *>(p) || qobject_cast<const DateRangeField *>(p);
        }))
        return true;
    for (const FormView *form : w->window()->findChildren<FormView *>()) {
        for (const QString &key : form->keys()) {
            const QWidget *field = form->field(key);
            if (field && field->isAncestorOf(w))
                return true;
        }
    }
    return false;
}

// Lets the layouts, events and deletions a step posted run, a few rounds
// deep, without waiting on any clock.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace walk_checks
