// Composes one payment of an abono: the method, the amount (at most the
// sale's pending balance), and by method the handed amount or a reference
// with an optional proof file. The answer is copied when "Agregar" is
// pressed, so whoever awaits it never reads the dialog again.
#pragma once

#include "screens/common/abono_state.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FilePicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

class AgregarPagoDialog : public QDialog {
    Q_OBJECT
public:
    AgregarPagoDialog(double maximo, std::shared_ptr<FilePicker> picker, QWidget *parent);

    // The composed payment, or none when cancelled or dismissed.
    static QCoro::Task<std::optional<abono::NuevoPago>> ask(
        QWidget *parent, double maximo, std::shared_ptr<FilePicker> picker);

    QComboBox *metodoBox() const { return m_metodo; }
    QLineEdit *montoField() const { return m_monto; }
    QLineEdit *entregadoField() const { return m_entregado; }
    QLineEdit *referenciaField() const { return m_referencia; }
    QLabel *cambioLabel() const { return m_cambio; }
    QLabel *archivoLabel() const { return m_archivo; }
    QPushButton *adjuntarButton() const { return m_adjuntar; }
    QPushButton *agregarButton() const { return m_agregar; }

private:
    void refresh();
    void adjuntar();
    void agregar();

    double m_maximo;
    std::shared_ptr<FilePicker> m_picker;
    QComboBox *m_metodo;
    QLineEdit *m_monto;
    QStackedWidget *m_partes;
    QWidget *m_cashBox;
    QLineEdit *m_entregado;
    QLabel *m_cambio;
    QWidget *m_refBox;
    QLineEdit *m_referencia;
    QLabel *m_archivo;
    QPushButton *m_adjuntar;
    QPushButton *m_agregar;
    std::optional<QString> m_ruta;
    std::optional<QByteArray> m_bytes;
    std::optional<QString> m_nombre;
    std::shared_ptr<std::optional<abono::NuevoPago>> m_answer = std::make_shared<std::optional<abono::NuevoPago>>();
};
