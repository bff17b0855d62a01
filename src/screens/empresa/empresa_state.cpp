/*
 * Turns a company reply into the values of an editable form, and those values back into a
 * multipart update. A reply passes through parseEmpresa into a record, fill spreads the record
 * over the form, validate checks what was typed, toForm writes the parts, and applySaved takes in
 * the record that answers the update. The form keeps that record in loaded, because the id sent
 * with the next update comes from there. toForm checks nothing itself, so validate has to run
 * before it.
 */
#include "screens/empresa/empresa_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "services/image_service.h"

#include <QRegularExpression>

namespace empresa {

// An "empresa" or "data" value that is not an object is passed over rather than refused, so
// {"empresa": null, "data": {...}} is read from "data".
Empresa parseEmpresa(const Json &reply)
{
    if (!reply.is_object())
        throw DataError(QStringLiteral("Formato de empresa inesperado: ") + jsonTypeName(reply));
    const Json &wrapped = valueAt(reply, "empresa");
    if (wrapped.is_object())
        return Empresa::fromJson(wrapped);
    const Json &data = valueAt(reply, "data");
    if (data.is_object())
        return Empresa::fromJson(data);
    // The bare object comes last because a wrapped reply is an object too: tried first, the
    // envelope itself would be read as the record.
    return Empresa::fromJson(reply);
}

bool emailValido(const QString &email)
{
    const QString text = email.trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression shape(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    return shape.match(text).hasMatch();
}

QStringList actividadOpciones(const QString &stored)
{
    QStringList out = actividades;
    const QString text = stored.trimmed();
    // The comparison is case-sensitive, so a stored "restaurante" is added as a third entry beside
    // "Restaurante".
    if (!text.isEmpty() && !out.contains(text))
        out << text;
    return out;
}

void EmpresaForm::fill(const Empresa &r)
{
    loaded = r;
    // A missing value is written as empty text instead of being skipped, so a reload leaves
    // nothing behind from the record shown before.
    const auto put
        = [this](const QString &key, const std::optional<QString> &value) { texts[key] = value.value_or(QString()); };
    put(QStringLiteral("razon_social"), r.razonSocial);
    put(QStringLiteral("nombre_comercial"), r.nombreComercial);
    put(QStringLiteral("direccion"), r.direccion);
    put(QStringLiteral("telefono"), r.telefono);
    put(QStringLiteral("email"), r.email);
    put(QStringLiteral("rtn"), r.rtn);
    put(QStringLiteral("sitio_web"), r.sitioWeb);
    put(QStringLiteral("representante_legal"), r.representanteLegal);
    put(QStringLiteral("actividad_economica"), r.actividadEconomica);
    put(QStringLiteral("rarerazo_api_key"), r.rarerazoApiKey);
    propinas = r.propinasHabilitadas.value_or(false);
    ventaRapida = r.ventaRapida.value_or(false);
    rarerazo = r.rarerazoEnabled.value_or(false);
    // Only the exact word "planilla" selects that mode; an unknown value falls back to "momento",
    // which keeps the field to its two allowed values. modoIsv below works the same way.
    propinasModo
        = r.propinasModoPago == QStringLiteral("planilla") ? QStringLiteral("planilla") : QStringLiteral("momento");
    modoIsv = r.modoIsv == QStringLiteral("inclusivo") ? QStringLiteral("inclusivo") : QStringLiteral("exclusivo");
}

FieldErrors EmpresaForm::validate() const
{
    // The checks don't stop at the first failure, so one save attempt reports all the fields at
    // fault together.
    FieldErrors errors;
    if (text(QStringLiteral("razon_social")).trimmed().isEmpty())
        errors.append({ QStringLiteral("razon_social"), QStringLiteral("Requerido") });
    if (!emailValido(text(QStringLiteral("email"))))
        errors.append({ QStringLiteral("email"), QStringLiteral("Email inválido") });
    if (rarerazo && text(QStringLiteral("rarerazo_api_key")).trimmed().isEmpty())
        errors.append(
            { QStringLiteral("rarerazo_api_key"), QStringLiteral("API Key requerida cuando RarerAzo está activo") });
    return errors;
}

MultipartForm EmpresaForm::toForm() const
{
    MultipartForm form;
    if (loaded && loaded->id)
        form.addField(QStringLiteral("id"), QString::number(*loaded->id));
    for (const QString &key : textKeys) {
        // The key is held back from this loop because the other texts are sent even when empty,
        // which lets a cleared phone number reach the backend as empty. The key follows after its
        // switch, and only when it has text.
        if (key != QStringLiteral("rarerazo_api_key"))
            form.addField(key, text(key).trimmed());
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    form.addField(QStringLiteral("propinas_habilitadas"), flag(propinas));
    form.addField(QStringLiteral("propinas_modo_pago"), propinasModo);
    form.addField(QStringLiteral("venta_rapida"), flag(ventaRapida));
    form.addField(QStringLiteral("modo_isv"), modoIsv);
    form.addField(QStringLiteral("rarerazo_enabled"), flag(rarerazo));
    const QString key = text(QStringLiteral("rarerazo_api_key")).trimmed();
    if (!key.isEmpty())
        form.addField(QStringLiteral("rarerazo_api_key"), key);
    // A logo that was not picked adds no part at all. The MIME type is worked out from the file
    // name, not from the bytes.
    const auto file = [&form](const QString &name, const std::optional<Logo> &logo) {
        if (logo)
            form.addFile(name, logo->fileName, logo->bytes, ImageService::detectMimeType(logo->fileName).toLatin1());
    };
    file(QStringLiteral("logo"), logo);
    file(QStringLiteral("logo_light"), logoLight);
    file(QStringLiteral("logo_ticket"), logoTicket);
    return form;
}

// Unlike fill, this doesn't reset what the record lacks: a reply without the quick-sale flag
// leaves ventaRapida as it was. Texts other than the key, and the picked logos, are not touched
// here.
void EmpresaForm::applySaved(const Empresa &saved)
{
    loaded = saved;
    if (saved.propinasHabilitadas)
        propinas = *saved.propinasHabilitadas;
    if (saved.ventaRapida)
        ventaRapida = *saved.ventaRapida;
    if (saved.rarerazoEnabled)
        rarerazo = *saved.rarerazoEnabled;
    if (saved.propinasModoPago == QStringLiteral("planilla"))
        propinasModo = QStringLiteral("planilla");
    if (saved.modoIsv == QStringLiteral("inclusivo"))
        modoIsv = QStringLiteral("inclusivo");
    if (saved.rarerazoApiKey)
        texts[QStringLiteral("rarerazo_api_key")] = *saved.rarerazoApiKey;
}

QString propinasNota(const QString &modo)
{
    return modo == QStringLiteral("planilla")
        ? QStringLiteral("Las propinas se acumularán por vendedor y entrarán separadas en la planilla.")
        : QStringLiteral("Las propinas se pagan en el momento y no se acumulan para planilla.");
}

QString isvNota(const QString &modo)
{
    return modo == QStringLiteral("inclusivo")
        ? QStringLiteral("El precio del producto ya incluye ISV. En Factura se desglosa sin aumentar el cobro.")
        : QStringLiteral("El precio del producto no incluye ISV. En Factura el impuesto se suma encima del subtotal.");
}

} // namespace empresa
