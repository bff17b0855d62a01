// The resolution of one quarantine record ("/damaged-stock/resolver/:id"):
// the record, what the chosen result will do ("RECUPERADO" back to stock,
// "DESECHADO" a definitive loss), notes, and the one request that closes
// the record. A refusal keeps the choice and the notes on screen.
#pragma once

#include "models/damaged_stock.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppBar;
class DamagedStockService;
class FormView;
class LatestLoader;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class ResolverDamagedStockScreen : public QWidget {
    Q_OBJECT
public:
    ResolverDamagedStockScreen(
        std::shared_ptr<DamagedStockService> service, QString id, Navigator nav, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    QComboBox *resultadoBox() const { return m_resultado; }
    QLabel *explicacionLabel() const { return m_explicacion; }
    QPlainTextEdit *notasField() const { return m_notas; }
    QPushButton *resolverButton() const { return m_button; }
    FormView *form() const { return m_form; }
    const std::optional<DamagedStock> &record() const { return m_record; }
    QString resultado() const;

    void guardar();

signals:
    void loaded();
    void saveFinished();

private:
    void mostrar(const DamagedStock &record);
    void showResultado();

    std::shared_ptr<DamagedStockService> m_service;
    QString m_idText;
    Navigator m_nav;
    LatestLoader *m_loader;
    std::optional<DamagedStock> m_record;
    AppBar *m_bar;
    QStackedWidget *m_body;
    QWidget *m_info;
    FormView *m_form;
    QComboBox *m_resultado;
    QLabel *m_explicacion;
    QPlainTextEdit *m_notas;
    QPushButton *m_button;
};
