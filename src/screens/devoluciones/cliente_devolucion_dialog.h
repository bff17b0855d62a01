// The return form's customer picker: the customers already loaded, filtered
// as the user types by name, RTN or phone; no request is made. A tap on one
// chooses it, and so does Enter on the marked one.
#pragma once

#include "data/json.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QListWidget;

class ClienteDevolucionDialog : public QDialog {
    Q_OBJECT
public:
    ClienteDevolucionDialog(const Json &clientes, QWidget *parent);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    // The customer of a visible entry, as a tap chooses it.
    void choose(int row);

signals:
    void chosen(const Json &cliente);

private:
    void refilter();

    Json m_clientes;
    std::vector<Json> m_shown;
    QLineEdit *m_search;
    QListWidget *m_list;
};
