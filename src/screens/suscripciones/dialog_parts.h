// Pieces the subscription screen's dialogs share: a labelled field stacked
// over its control, and the width a dialog takes in its window.
#pragma once

#include <QString>

class QDialog;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace suscripciones_dialogs {

// The label above `field`, in a box of their own.
QWidget *labelled(const QString &label, QWidget *field);
// Narrower than 640 px, 0.92 of the window's width; else `wide` px.
void fitWidth(QDialog *dialog, QWidget *window, int wide);

} // namespace suscripciones_dialogs
