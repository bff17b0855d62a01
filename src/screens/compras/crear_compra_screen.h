// "Nueva Compra": the supplier, the receiving branch, the date, the total
// (recomputed from the lines, still editable), an optional proof file, and
// the lines of products or, for a restaurant, ingredients. One multipart
// request per "Guardar"; the form keeps everything until the backend
// confirmed, then the purchase list opens.
#pragma once

#include "screens/compras/compras_state.h"
#include "services/comprobante_adjunto.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class ApiClient;
class AppBar;
class Clock;
class CompraLineaRow;
class ComprasService;
class DateField;
class FilePicker;
class FormView;
class ItemSearchDialog;
class LoadStateStack;
class QComboBox;
class FieldErrorLine;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CrearCompraScreen : public QWidget {
    Q_OBJECT
public:
    // `client` reads the company's activity; `picker` picks the proof (the
    // desktop's file dialog when none); `clock` gives today.
    CrearCompraScreen(std::shared_ptr<ComprasService> service, std::shared_ptr<ApiClient> client, Navigator nav,
        std::shared_ptr<FilePicker> picker = nullptr, std::shared_ptr<Clock> clock = nullptr,
        QWidget *parent = nullptr);

    const compras::CompraForm &state() const { return m_state; }
    FormView *form() const { return m_form; }
    LoadStateStack *stack() const { return m_stack; }
    QComboBox *proveedorBox() const { return m_proveedor; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    DateField *fechaField() const { return m_fecha; }
    QLineEdit *totalField() const { return m_total; }
    QPushButton *comprobanteButton() const { return m_comprobante; }
    QPushButton *agregarButton() const { return m_agregar; }
    QList<CompraLineaRow *> lineRows() const { return m_rows; }
    bool lookupsLoaded() const { return m_lookupsLoaded; }
    // Opens the item search of a line (the toast when no branch is chosen).
    ItemSearchDialog *buscarItem(int index);
    void guardar();

private:
    void cargarForaneas();
    void rebuildLines();
    void refreshLine(int index);
    void showTotal();
    void pickComprobante();
    void fillChoice(QComboBox *box, const Json &records, const QString &fallbackLabel);

    std::shared_ptr<ComprasService> m_service;
    std::shared_ptr<ApiClient> m_client;
    Navigator m_nav;
    std::shared_ptr<FilePicker> m_picker;
    compras::CompraForm m_state;
    std::optional<ComprobanteAdjunto> m_adjunto;
    bool m_lookupsLoaded = false;
    bool m_linesTouched = false;
    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QComboBox *m_proveedor = nullptr;
    QComboBox *m_sucursal = nullptr;
    DateField *m_fecha = nullptr;
    QLineEdit *m_total = nullptr;
    QPushButton *m_comprobante = nullptr;
    QPushButton *m_agregar = nullptr;
    FieldErrorLine *m_detallesError = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QList<CompraLineaRow *> m_rows;
};
