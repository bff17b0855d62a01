// The count and reconciliation of an open flow without a window: the rows of
// the backend's summary (all thirteen for an administrator, the opening
// balance and the cash expected for anyone else), the cash counted (typed,
// else the last count), the difference and whether it balances, and what
// printing does.
#pragma once

#include "data/json.h"
#include "models/contar_dinero_result.h"

#include <QList>
#include <QString>

#include <optional>

class ConteoCajaState {
public:
    explicit ConteoCajaState(bool isAdmin = false)
        : m_admin(isAdmin)
    {
    }

    struct Row {
        QString label;
        double amount = 0;
    };
    struct Section {
        QString heading; // empty: the rows under the card's title
        QList<Row> rows;
    };

    bool isAdmin() const { return m_admin; }
    // The reply kept only when it is an object; none after a failed load.
    void setFlujo(const std::optional<Json> &flujo) { m_flujo = flujo; }
    const std::optional<Json> &flujo() const { return m_flujo; }
    Json resumen() const;
    QList<Section> sections() const;

    void setContadoText(const QString &text) { m_contado = text; }
    QString contadoText() const { return m_contado; }
    void setUltimoConteo(const ContarDineroResult &conteo) { m_ultimo = conteo; }
    const std::optional<ContarDineroResult> &ultimoConteo() const { return m_ultimo; }

    double efectivoEsperado() const;
    // The typed amount while the field holds text, else the last count's
    // total, else 0.
    double efectivoContado() const;
    double diferencia() const { return efectivoContado() - efectivoEsperado(); }
    // Balanced when the difference is below half a cent either way.
    bool cuadra() const;

    enum class Impresion { Rechazada, ConAviso, Directa };
    Impresion impresion() const;

    static const QString rechazo; // "Primero registra el conteo para imprimir"
    static const QString aviso; // "Aviso: el total digitado no coincide con el detalle"

    // "L. 1,234.50", "L. -0.01".
    static QString fmtMoney(double amount);

private:
    bool m_admin;
    std::optional<Json> m_flujo;
    QString m_contado;
    std::optional<ContarDineroResult> m_ultimo;
};
