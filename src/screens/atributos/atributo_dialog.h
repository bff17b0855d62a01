// The create and rename dialog of an attribute: one "Nombre" field, focused,
// with "Cancelar" and "Crear" (new) or "Guardar" (rename). Opened with
// open() and awaited: the text as typed when confirmed, none otherwise.
#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

class AtributoDialog : public QDialog {
    Q_OBJECT
public:
    AtributoDialog(bool rename, const QString &nombre, QWidget *parent);
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, bool rename, QString nombre);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *confirmButton() const { return m_confirm; }
    void done(int result) override;

private:
    QLineEdit *m_name = nullptr;
    QPushButton *m_confirm = nullptr;
    std::shared_ptr<std::optional<QString>> m_answer = std::make_shared<std::optional<QString>>();
};
