// "Detalle CAI": the fiscal invoice authorisation a branch record embeds, in
// seven rows (code, limit date, prefix, the three numbers and the state),
// closed with "Cerrar".
#pragma once

#include "data/json.h"

#include <QDialog>

class CaiDetalleDialog : public QDialog {
    Q_OBJECT
public:
    explicit CaiDetalleDialog(const Json &autorizacion, QWidget *parent = nullptr);

    // The value shown beside a label; empty when there is no such row.
    QString valueOf(const QString &label) const;

    // Opens the dialog over `parent` for the authorisation of a branch's
    // "cai" value; nothing opens when the value holds none to show.
    static CaiDetalleDialog *mostrar(const Json &cai, QWidget *parent);
};
