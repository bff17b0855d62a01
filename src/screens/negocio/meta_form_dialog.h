// The goal form, "Nueva meta" or "Editar meta": name, type, target and
// current values, a branch and then one of its employees, the two dates and
// the state. It keeps what was typed until the backend confirmed the save
// and closes (accepted) only then; a tap outside does not close it.
#pragma once

#include "screens/negocio/metas_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class EmpleadosService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace negocio {

// What the form loads before it opens: the branches, the assigned
// employee's branch and that branch's employees. A failed step leaves its
// part empty and says nothing.
struct MetaPreparada {
    Json sucursales = Json::array();
    std::optional<QString> sucursalId;
    Json empleados = Json::array();
};
QCoro::Task<MetaPreparada> prepararMeta(std::shared_ptr<EmpleadosService> empleados, std::optional<qint64> asignado);
// The first page of a branch's employees, 200 of them at most.
QCoro::Task<Json> empleadosDeSucursal(std::shared_ptr<EmpleadosService> empleados, QString sucursalId);

} // namespace negocio

class MetaFormDialog : public QDialog {
    Q_OBJECT
public:
    // `save` sends the goal (a creation or an update); the dialog closes
    // accepted once it succeeded.
    using Save = std::function<QCoro::Task<Json>(MetaDatos datos)>;
    MetaFormDialog(negocio::MetaForm form, const negocio::MetaPreparada &preparada,
        std::shared_ptr<EmpleadosService> empleados, Save save, QWidget *parent = nullptr);

    const negocio::MetaForm &form() const { return m_form; }
    bool saving() const { return m_saving; }
    bool loadingEmployees() const { return m_empleadosLoader.isBusy(); }
    // A save whose outcome is unknown happened: the list may have changed.
    bool maybeSaved() const { return m_maybeSaved; }

    QLineEdit *nombreField() const { return m_nombre; }
    QComboBox *tipoField() const { return m_tipo; }
    QLineEdit *objetivoField() const { return m_objetivo; }
    QLineEdit *actualField() const { return m_actual; }
    QComboBox *sucursalField() const { return m_sucursal; }
    QComboBox *empleadoField() const { return m_empleado; }
    QComboBox *estadoField() const { return m_estado; }
    QPushButton *inicioButton() const { return m_inicio; }
    QPushButton *finButton() const { return m_fin; }
    QPushButton *guardarButton() const { return m_guardar; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    QLabel *nombreError() const { return m_nombreError; }
    QLabel *objetivoError() const { return m_objetivoError; }
    QLabel *actualError() const { return m_actualError; }
    QLabel *fechasNote() const { return m_fechasNote; }
    QLabel *empleadoHelp() const { return m_empleadoHelp; }
    QWidget *empleadosBusy() const { return m_empleadosBusy; }

    // The branch at `index` of its choice, as the user takes it.
    void chooseSucursal(int index);
    // A date picked for the start (`inicio`) or the end.
    void setDate(bool inicio, const QDate &date);
    void guardar();
    void reject() override;

private:
    void fillEmpleados(const Json &empleados);
    void pickDate(bool inicio);
    void refresh();

    negocio::MetaForm m_form;
    std::shared_ptr<EmpleadosService> m_empleados;
    Save m_save;
    LatestLoader m_empleadosLoader;
    ResendGuard m_resend;
    bool m_saving = false;
    bool m_maybeSaved = false;
    QLineEdit *m_nombre = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_objetivo = nullptr;
    QLineEdit *m_actual = nullptr;
    QComboBox *m_sucursal = nullptr;
    QComboBox *m_empleado = nullptr;
    QComboBox *m_estado = nullptr;
    QPushButton *m_inicio = nullptr;
    QPushButton *m_fin = nullptr;
    QPushButton *m_guardar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QLabel *m_nombreError = nullptr;
    QLabel *m_objetivoError = nullptr;
    QLabel *m_actualError = nullptr;
    QLabel *m_fechasNote = nullptr;
    QLabel *m_empleadoHelp = nullptr;
    QWidget *m_empleadosBusy = nullptr;
};
