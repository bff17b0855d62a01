// "/configuracion/impresoras": this computer's ticket printer settings (the
// network printer, how a ticket ends, the system's print queue), kept in the
// local preferences and read again by every ticket print. The printer field
// offers the system's printers as listed by the print platform.
#pragma once

#include "screens/configuracion/impresoras_state.h"

#include <QWidget>

#include <memory>

class AppBar;
class FormView;
class LoadStateStack;
class Preferences;
class PrintPlatform;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;

class ImpresorasScreen : public QWidget {
    Q_OBJECT
public:
    ImpresorasScreen(
        std::shared_ptr<Preferences> prefs, std::shared_ptr<PrintPlatform> platform, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    // The message under a field ("port", "feedLines", ...), empty when none.
    QString errorOf(const QString &key) const;
    QAction *saveAction() const { return m_saveCommand; }
    QLineEdit *ipField() const { return m_ip; }
    QLineEdit *portField() const { return m_port; }
    QLineEdit *feedLinesField() const { return m_feedLines; }
    QCheckBox *autoCutSwitch() const { return m_autoCut; }
    QCheckBox *useDefaultSwitch() const { return m_useDefault; }
    QComboBox *printerNameField() const { return m_printerName; }

signals:
    // After each load and each save, whatever its end (for tests).
    void loaded();
    void saved();

private:
    void load();
    void save();
    void listPrinters();
    void fill(const ImpresorasState &state);
    ImpresorasState read() const;
    void syncNameField();

    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<PrintPlatform> m_platform;
    AppBar *m_bar;
    LoadStateStack *m_stack;
    FormView *m_form;
    QAction *m_saveCommand;
    QLineEdit *m_ip;
    FormView *m_portForm = nullptr;
    FormView *m_feedForm = nullptr;
    QLineEdit *m_port;
    QLineEdit *m_feedLines;
    QCheckBox *m_autoCut;
    QCheckBox *m_useDefault;
    QComboBox *m_printerName;
};
