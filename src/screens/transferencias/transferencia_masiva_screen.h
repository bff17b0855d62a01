// The bulk stock transfer ("/inventario/transferencias/masiva"): two
// branches and a date, the lines found by an item search in the origin
// branch, and "Transferir todo", which sends them as one batch. One request
// per press; the lines stay until the backend confirmed the batch.
#pragma once

#include "screens/transferencias/transferencia_masiva_state.h"
#include "ui/navigator.h"
#include "ui/resend_guard.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class FieldErrorLine;
class AppBar;
class DateField;
class LatestLoader;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class TransferenciaInventarioService;
class WidthSwitch;

class TransferenciaInventarioMasivaScreen : public QWidget {
    Q_OBJECT
public:
    TransferenciaInventarioMasivaScreen(
        std::shared_ptr<TransferenciaInventarioService> service, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    QComboBox *origenBox() const { return m_origen; }
    QComboBox *destinoBox() const { return m_destino; }
    FieldErrorLine *origenError() const { return m_origenError; }
    FieldErrorLine *destinoError() const { return m_destinoError; }
    DateField *fechaField() const { return m_fecha; }
    QTableWidget *table() const { return m_table; }
    QWidget *cardsList() const { return m_cards; }
    QLabel *emptyLabel() const { return m_empty; }
    QAction *addAction() const { return m_add; }
    QAction *saveAction() const { return m_save; }
    QPushButton *saveButton() const { return m_saveButton; }
    bool isSaving() const { return m_saving; }
    // Worked out on each call from m_actividad. esRestaurante trims and lowercases before
    // comparing, so " Restaurante " counts, while the empty text the field starts with does not.
    bool isRestaurante() const { return transferencias::esRestaurante(m_actividad); }
    // A reference to the live list, not a copy: a caller that keeps it sees later edits, and must
    // not use it after the screen is gone.
    const QList<transferencias::DetalleRow> &lineas() const { return m_lineas; }
    // None and an empty id are different values here, but checkSucursales reports both as
    // "Requerido".
    std::optional<QString> origenId() const { return m_origenId; }
    std::optional<QString> destinoId() const { return m_destinoId; }
    QDate fecha() const { return m_fechaDia; }

    // The line dialog for a new line (none) or the line at `index`.
    void abrirDialogoDetalle(std::optional<int> index = std::nullopt);
    void eliminarDetalle(int index);
    void guardar();
    void setOrigen(const QString &id);
    void setDestino(const QString &id);

signals:
    void contextLoaded();
    void saveFinished();

private:
    // Takes the body by value, so edits made to the form afterwards cannot reach the batch passed
    // in.
    void enviar(Json body);
    void cargarContexto();
    void showErrors();
    void showLineas();
    void setSaving(bool saving);
    bool hasChanges() const;

    std::shared_ptr<TransferenciaInventarioService> m_service;
    Navigator m_nav;
    ResendGuard m_resend;
    LatestLoader *m_context;
    // Each row keeps its quantity as text; cantidadDe turns it into a number for the checks and
    // again for the request.
    QList<transferencias::DetalleRow> m_lineas;
    Json m_sucursales = Json::array();
    std::optional<QString> m_origenId;
    std::optional<QString> m_destinoId;
    // Two empty optionals mean no branch error, which is also the starting state; any() tells
    // whether either one is set.
    transferencias::SucursalErrores m_errores;
    bool m_saving = false;
    bool m_dialogOpen = false;
    bool m_cardsFollowEnd = false;
    // A QDate is null until assigned, so it needs a real day before bulkJson builds the batch's
    // date from it.
    QDate m_fechaDia;
    QString m_actividad;

    // The widget pointers from here on have no initializer: the constructor must assign each one
    // before its accessor or any slot reads it.
    AppBar *m_bar;
    QStackedWidget *m_body;
    QComboBox *m_origen;
    QComboBox *m_destino;
    FieldErrorLine *m_origenError;
    FieldErrorLine *m_destinoError;
    DateField *m_fecha;
    QStackedWidget *m_lines;
    QLabel *m_empty;
    QTableWidget *m_table;
    QScrollArea *m_cardsScroll;
    QWidget *m_cards;
    QVBoxLayout *m_cardsLayout;
    WidthSwitch *m_width;
    QAction *m_add;
    QAction *m_save;
    QPushButton *m_saveButton;
};
