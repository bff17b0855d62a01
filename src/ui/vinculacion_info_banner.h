// The information box that explains how employees and users are linked, in
// the four forms where the link is chosen (the employee and the user create
// and edit forms). Its whole content follows from the form's key, fixed when
// it is made: an icon, a title and a text. It reads, sends and reacts to
// nothing.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace vinculacion {

// What the box says for a form's key.
struct Contenido {
    QString icon; // a Material icon name
    QString title;
    QString text;
    bool operator==(const Contenido &) const = default;
};
// Compared exactly: any other key, the empty one included, gives the generic box.
Contenido contenidoDe(const QString &contexto);

} // namespace vinculacion

class VinculacionInfoBanner : public QFrame {
    Q_OBJECT
public:
    // "crear_usuario", "editar_usuario", "crear_empleado" or "editar_empleado".
    explicit VinculacionInfoBanner(const QString &contexto, QWidget *parent = nullptr);

    const QString &contexto() const { return m_contexto; }
    QString iconName() const { return m_icon; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

private:
    QString m_contexto;
    QString m_icon;
    QLabel *m_title;
    QLabel *m_text;
};
