// "Contar dinero" as a page of its own (from the home's cash card when no
// flow is open): the count by denomination, or a total typed instead, and
// the count receipt.
#pragma once

#include "ui/navigator.h"

#include <QWidget>

class AuthService;
class ContarDineroRows;
class QAction;
class QLabel;
class QLineEdit;

class ContarDineroScreen : public QWidget {
    Q_OBJECT
public:
    ContarDineroScreen(const AuthService *authService, Navigator navigator, QWidget *parent = nullptr);

    ContarDineroRows *rows() const { return m_rows; }
    QLabel *totalLabel() const { return m_total; }
    QLineEdit *manualField() const { return m_manual; }
    QAction *clearManualAction() const { return m_clearManual; }
    QAction *printAction() const { return m_print; }

    // The receipt of the count as it stands, pushed as a page.
    void imprimirRecibo();

private:
    void refresh();

    Navigator m_nav;
    ContarDineroRows *m_rows;
    QLabel *m_total;
    QLineEdit *m_manual;
    QAction *m_clearManual;
    QAction *m_print;
};
