// The card "Reporte de ventas por atributos" under the attribute list: the
// dates, category and brand, the suggested attribute chips, one editor per
// condition row, "Generar reporte", and the reply as summary chips with a
// table (wide) or cards (narrow). Its lookups load when it is made and
// whenever the attributes change or another category is chosen.
#pragma once

#include "screens/atributos/reporte_atributos_state.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <memory>

class AtributosService;
class ReportesService;
class Clock;
class DateField;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class FlowLayout;
class JsonTableModel;

class ReporteAtributosCard : public QWidget {
    Q_OBJECT
public:
    ReporteAtributosCard(std::shared_ptr<AtributosService> atributos, std::shared_ptr<ReportesService> reportes,
        std::shared_ptr<Clock> clock, QWidget *parent = nullptr);

    const atributos::ReporteAtributosState &state() const { return m_state; }
    // Loads the lookups for the given category, else the chosen one.
    QCoro::Task<void> cargarForaneas(std::optional<QString> categoria = std::nullopt);
    // Runs the report as "Generar reporte" does (nothing while one runs).
    void ejecutar();
    // A suggested name's chip, as its tap does.
    void agregarSugerido(const QString &nombre);

    DateField *desdeField() const { return m_desde; }
    DateField *hastaField() const { return m_hasta; }
    QComboBox *categoriaField() const { return m_categoria; }
    QComboBox *marcaField() const { return m_marca; }
    QPushButton *agregarFiltroButton() const { return m_agregar; }
    QPushButton *generarButton() const { return m_generar; }
    // The text in place of results, or empty while results show.
    QString emptyText() const;
    QStringList chipTexts() const;
    JsonTableModel *resultModel() const { return m_model; }
    // The row editors' widgets, in order.
    struct Fila {
        QWidget *card = nullptr;
        QWidget *atributo = nullptr; // a SearchableSelectField<qint64>
        class QLineEdit *nombre = nullptr;
        class QLineEdit *valor = nullptr;
        class QToolButton *quitar = nullptr;
    };
    const QList<Fila> &filas() const { return m_filas; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildChoices();
    void rebuildSugeridos();
    void rebuildFilas();
    void showResults();
    void relayout();

    std::shared_ptr<AtributosService> m_atributos;
    std::shared_ptr<ReportesService> m_reportes;
    atributos::ReporteAtributosState m_state;
    LatestLoader m_lookups;
    bool m_running = false;

    DateField *m_desde = nullptr;
    DateField *m_hasta = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_marca = nullptr;
    QBoxLayout *m_filtersRow = nullptr;
    QWidget *m_sugeridosBox = nullptr;
    FlowLayout *m_sugeridos = nullptr;
    QVBoxLayout *m_filasLayout = nullptr;
    QList<Fila> m_filas;
    QPushButton *m_agregar = nullptr;
    QPushButton *m_generar = nullptr;
    QStackedWidget *m_results = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_chipsBox = nullptr;
    FlowLayout *m_chips = nullptr;
    QStackedWidget *m_lines = nullptr;
    QTableView *m_table = nullptr;
    JsonTableModel *m_model = nullptr;
    QVBoxLayout *m_cards = nullptr;
};
