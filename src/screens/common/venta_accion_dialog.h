// The notes, annul and delete dialogs of a record in a list (a sale, a
// purchase, a return): a title, a few paragraphs, an optional text field
// and a confirming button. The dialog
// only asks: the list sends the request and tells it when it is busy, so a
// reply arriving after the dialog closed is still handled by the list.
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class VentaAccionDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QStringList paragraphs;
        QString fieldLabel; // no field when empty
        QString fieldHint;
        QString fieldText;
        QString closeText = QStringLiteral("Cerrar");
        QString confirmText;
        bool destructive = false;
        int width = 420;
    };
    VentaAccionDialog(const Texts &texts, QWidget *parent);

    QString text() const; // the field's text trimmed
    // While busy both buttons are disabled and a press sends nothing.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *closeButton() const { return m_close; }
    QPlainTextEdit *field() const { return m_field; }
    // Escape and the window's close button do nothing while busy: the
    // request's outcome is still to be told in the dialog.
    void reject() override;

signals:
    void confirmed(const QString &text);

private:
    QPlainTextEdit *m_field = nullptr;
    QPushButton *m_close;
    QPushButton *m_confirm;
    bool m_busy = false;
};
