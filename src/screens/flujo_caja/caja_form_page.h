// What opening and closing a register's flow share: the page (its app bar
// with "Imprimir resumen" and the way back to the flows, the form with its
// centred "Volver"), and the one write with its outcome told (a refusal in
// the backend's words, an unknown outcome by the form, a success toasted
// before going back to the flows with nothing left unsaved).
#pragma once

#include "data/json.h"
#include "data/write_outcome.h"
#include "ui/navigator.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class AppBar;
class FormView;
class QAction;
class QWidget;

namespace caja_form_page {

struct Texts {
    QString title; // "Abrir Caja"
    QString saveText; // "Abrir"
    write_outcome::Words words; // of an unknown outcome
    QString done; // "Caja abierta"
    QString refusedPrefix; // "Error al abrir caja: "
    QString refusedFallback; // "la caja no se abrió"
};

struct Page {
    AppBar *bar = nullptr;
    QAction *print = nullptr; // "Imprimir resumen"
    FormView *form = nullptr;
};

// Lays out `screen` (which must have no layout yet); `addFields` puts the
// screen's fields on the form, before its buttons. The screen connects its save.
Page build(QWidget *screen, const Navigator &nav, const Texts &texts, const std::function<void(FormView *)> &addFields);

// The list of the flows, where both pages go back to.
QString flowsLocation();

// Sends the write through the form and tells its end.
void send(QWidget *screen, FormView *form, QCoro::Task<Json> write, const Navigator &nav, const Texts &texts);

} // namespace caja_form_page
