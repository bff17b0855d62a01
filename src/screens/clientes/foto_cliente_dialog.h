// The stored photo of a customer, large, in a dialog of its own.
#pragma once

#include <QString>

class QWidget;

void showFotoCliente(QWidget *parent, const QString &storedName, const QString &title);
