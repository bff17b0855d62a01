// The date and time fields of the personnel forms, as fields of the module
// frame: each is a button showing its value (or what stands for none) that
// opens its picker, and its value is the text the form sends ("2025-03-07",
// "08:30"; empty for none).
#pragma once

#include "screens/personal/personal_reglas.h"

#include <QDate>
#include <QDialog>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QTimeEdit;

class FechaRegistro : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString texto READ texto WRITE setTexto NOTIFY cambiado USER true)
public:
    // `vacio` is shown without a date. The picker offers 1 January of the
    // current year less `anios` to 1 January of the year plus `anios`.
    // `respaldo` names another date field of the form whose date the picker
    // opens on while this one has none (the end date opens on the start).
    FechaRegistro(QString clave, QString vacio, int anios, QString respaldo = {}, QWidget *parent = nullptr);

    QString clave() const { return m_clave; }
    std::optional<QDate> fecha() const { return m_fecha; }
    void setFecha(const std::optional<QDate> &fecha);
    // The date a stored text reads as (none when it reads as no date).
    QString texto() const;
    void setTexto(const QString &texto);
    QPushButton *boton() const { return m_boton; }
    // The day the picker opens on: the date, else the other field's, else none (today).
    std::optional<QDate> inicial() const;
    void abrir();

signals:
    void cambiado();

private:
    void mostrar();

    QString m_clave;
    QString m_vacio;
    int m_anios;
    QString m_respaldo;
    std::optional<QDate> m_fecha;
    QPushButton *m_boton;
};

class HoraRegistro : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString texto READ texto WRITE setTexto NOTIFY cambiado USER true)
public:
    // The picker opens on the time, else on `porDefecto`.
    explicit HoraRegistro(QTime porDefecto, QWidget *parent = nullptr);

    std::optional<personal::Hora> hora() const { return m_hora; }
    void setHora(const std::optional<personal::Hora> &hora);
    QString texto() const;
    // A stored time, read by parseTime (none when it does not read).
    void setTexto(const QString &texto);
    QPushButton *boton() const { return m_boton; }
    QTime inicial() const;
    void abrir();

signals:
    void cambiado();

private:
    void mostrar();

    QTime m_porDefecto;
    std::optional<personal::Hora> m_hora;
    QPushButton *m_boton;
};

// The time picker: hours and minutes on the 24-hour clock.
class HoraDialog : public QDialog {
    Q_OBJECT
public:
    HoraDialog(QTime inicial, QWidget *parent);
    static QCoro::Task<std::optional<QTime>> elegir(QWidget *parent, QTime inicial);
    QTimeEdit *editor() const { return m_editor; }

private:
    QTimeEdit *m_editor;
};
