// What the company screen holds and works out without a widget: the record
// found in a reply, the form's values as the record fills them, the checks
// of a save, the multipart form it sends (text parts in a fixed order, then
// the logos picked on the screen) and how an accepted update's record is
// taken in.
#pragma once

#include "core/api_request.h"
#include "data/field_errors.h"
#include "data/json.h"
#include "models/empresa.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace empresa {

// The ten text fields, by the key each is sent under.
inline const QStringList textKeys { QStringLiteral("razon_social"), QStringLiteral("nombre_comercial"),
    QStringLiteral("direccion"), QStringLiteral("telefono"), QStringLiteral("email"), QStringLiteral("rtn"),
    QStringLiteral("sitio_web"), QStringLiteral("representante_legal"), QStringLiteral("actividad_economica"),
    QStringLiteral("rarerazo_api_key") };

// The two activities offered, whatever is stored.
inline const QStringList actividades { QStringLiteral("Comercio General"), QStringLiteral("Restaurante") };

// A logo picked on the screen: its bytes under its file name.
struct Logo {
    QString fileName;
    QByteArray bytes;
};

// The company in a reply: an object's "empresa" object, else its "data"
// object, else the object itself, read with Empresa::fromJson. Raises
// DataError "Formato de empresa inesperado: <kind>" for a reply that is no
// object, and TypeFailure for a record that cannot be read.
Empresa parseEmpresa(const Json &reply);

// Whether an e-mail passes the screen's check: blank, or text, an at sign,
// text, a point and text (no at sign in any of the three), anything after.
bool emailValido(const QString &email);

// The activity drop-down's entries for a stored activity: the two offered,
// and the stored one (trimmed) third when it is neither and not empty.
QStringList actividadOpciones(const QString &stored);

struct EmpresaForm {
    std::optional<Empresa> loaded; // the record the form was last filled from
    QMap<QString, QString> texts; // by textKeys
    bool propinas = false;
    QString propinasModo = QStringLiteral("momento"); // "momento" or "planilla"
    bool ventaRapida = false;
    QString modoIsv = QStringLiteral("exclusivo"); // "exclusivo" or "inclusivo"
    bool rarerazo = false;
    std::optional<Logo> logo, logoLight, logoTicket;

    QString text(const QString &key) const { return texts.value(key); }
    void setText(const QString &key, const QString &value) { texts[key] = value; }

    // Every field as the record says (empty, off, "momento", "exclusivo" for
    // what it lacks); the logos picked stay.
    void fill(const Empresa &record);
    // The messages of a save's checks by field key; empty when it may go.
    FieldErrors validate() const;
    // The update's form, in the order the backend is sent it.
    MultipartForm toForm() const;
    // An accepted update's record: it becomes the loaded one; the flags and
    // modes take its values where it has them, the key field its key.
    void applySaved(const Empresa &saved);
};

// The explanations under the two mode drop-downs.
QString propinasNota(const QString &modo);
QString isvNota(const QString &modo);

} // namespace empresa
