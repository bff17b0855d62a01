// The client of the fiscal invoice authorisations "/cai". Unlike most
// services it gives Cai models, and it fails with its own message when a
// one-record reply is not an object.
#pragma once

#include "core/api_request.h"
#include "models/cai.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class CaiService {
public:
    explicit CaiService(std::shared_ptr<ApiClient> client);

    // Every authorisation: "busqueda" trimmed (no query at all when blank).
    // One Cai per object of a list body; anything else gives an empty list.
    QCoro::Task<QList<Cai>> obtenerCai(const QString &busqueda);
    // PlainError "Respuesta inesperada al obtener CAI" for a body that is no object.
    QCoro::Task<Cai> obtenerCaiPorId(qint64 id);
    // Ordinary calls: a 422 fails with HttpError, the backend's body attached.
    QCoro::Task<Cai> crearCai(const MultipartForm &form);
    QCoro::Task<Cai> editarCai(qint64 id, const MultipartForm &form);

private:
    std::shared_ptr<ApiClient> m_client;
};

// The authorisation form's fields as typed.
struct DatosCai {
    std::optional<qint64> sucursalId;
    QString cai;
    QString fechaLimite;
    QString prefijo;
    QString numeroInicial;
    QString numeroFinal;
    std::optional<QString> estado;
};
// "sucursal_id", "cai", "fecha_limite", "prefijo" (trimmed), "numero_inicial"
// and "numero_final" (integers of the trimmed fields), "estado".
MultipartForm formularioCrearCai(const DatosCai &datos);
// "cai", "fecha_limite", "prefijo", "numero_inicial", "numero_final",
// "sucursal_id", "estado", each left out when it has no value (a number
// field that holds no integer included); "numero_actual" is never sent.
MultipartForm formularioEditarCai(const DatosCai &datos);
