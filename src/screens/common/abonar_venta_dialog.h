// Collects money on a stored sale with a pending balance: loads the sale,
// shows its totals and recorded payments, composes new payments and sends
// them in one abono request. The answer is true after a saved abono, false
// from "Cerrar" and none when the dialog is dismissed otherwise.
#pragma once

#include "screens/common/abono_state.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class FilePicker;
class PrintPlatform;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class VentasService;

class AbonarVentaDialog : public QDialog {
    Q_OBJECT
public:
    // `print`: where a recorded payment's proof is saved from its viewer.
    AbonarVentaDialog(std::shared_ptr<VentasService> service, qint64 ventaId, std::shared_ptr<FilePicker> picker,
        QWidget *parent, std::shared_ptr<PrintPlatform> print = nullptr);

    // Opens the dialog on `parent` (read only before the first wait) and waits for its answer.
    static QCoro::Task<std::optional<bool>> ask(QWidget *parent, std::shared_ptr<VentasService> service, qint64 ventaId,
        std::shared_ptr<FilePicker> picker, std::shared_ptr<PrintPlatform> print = nullptr);

    const abono::AbonoState &state() const { return m_state; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QPushButton *agregarButton() const { return m_agregar; }
    QPushButton *guardarButton() const { return m_guardar; }
    QPushButton *cerrarButton() const { return m_cerrar; }
    QListWidget *registradosList() const { return m_registrados; }
    // Shows the stored proof of the selected recorded payment.
    QPushButton *comprobanteButton() const { return m_verComprobante; }
    // Adds a composed payment as "Agregar pago" would after its own dialog.
    void addComposed(abono::NuevoPago pago);
    void removeComposed(int index);
    void guardar();
    void reject() override;

private:
    void load();
    QFrame *nuevoCard(const abono::NuevoPago &pago, int index);
    void abrirAgregarPago();
    void refresh();
    void verComprobante();

    std::shared_ptr<VentasService> m_service;
    qint64 m_ventaId;
    std::shared_ptr<FilePicker> m_picker;
    std::shared_ptr<PrintPlatform> m_print;
    abono::AbonoState m_state;
    bool m_loading = true;
    bool m_saving = false;
    // The last abono's outcome is unknown: "Guardar abono" stays off.
    bool m_unknown = false;
    // The next growth of the composed payments' list scrolls to its end.
    bool m_showLast = false;
    QStackedWidget *m_stack;
    QLabel *m_resumen;
    QListWidget *m_registrados;
    QLabel *m_sinRegistrados;
    QPushButton *m_verComprobante;
    QVBoxLayout *m_nuevosLayout;
    QScrollArea *m_nuevosScroll;
    QWidget *m_nuevosBox;
    QLabel *m_sinNuevos;
    QLabel *m_abono;
    QLabel *m_saldoLuego;
    QLabel *m_excede;
    QPushButton *m_agregar;
    QPushButton *m_cerrar;
    QPushButton *m_guardar;
    std::shared_ptr<std::optional<bool>> m_answer = std::make_shared<std::optional<bool>>();
};
