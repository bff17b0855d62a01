// "Buscar Producto" / "Buscar Ingrediente": a search field whose every change
// asks the branch's items for the text as typed (the latest answer is the
// one listed), the results by name, and "Cerrar". Choosing a row closes the
// dialog with that record.
#pragma once

#include "data/json.h"
#include "services/compras_service.h"
#include "ui/frames/latest_loader.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;

class ItemSearchDialog : public QDialog {
    Q_OBJECT
public:
    ItemSearchDialog(
        std::shared_ptr<ComprasService> service, LineaCompra::Tipo tipo, qint64 sucursalId, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    bool isSearching() const { return m_loader.isBusy(); }

signals:
    void chosen(const Json &record, const QString &label);

private:
    void search(const QString &text);

    std::shared_ptr<ComprasService> m_service;
    LineaCompra::Tipo m_tipo;
    qint64 m_sucursalId;
    QLineEdit *m_search;
    QListWidget *m_list;
    std::vector<Json> m_records;
    LatestLoader m_loader;
};
