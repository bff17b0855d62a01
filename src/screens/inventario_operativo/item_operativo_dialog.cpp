/*
 * Builds the item form, reads it back and sends it to the service. The constructor fills the
 * widgets from an ItemForm, either the edited row's or one with defaults, and values() later
 * collects them into a new ItemForm. guardar() checks that form, picks create or update by the
 * item's id and submits the request through FormView. Success accepts the dialog, which is what
 * ask() turns into true for its caller. The same string keys name the fields here, in values() and
 * in ItemForm::validate, so they must change together.
 */
#include "screens/inventario_operativo/item_operativo_dialog.h"

#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "services/inventario_operativo_service.h"
#include "ui/dialog_wait.h"
#include "ui/frames/form_view.h"
#include "ui/key_rules.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace inventario_operativo;

namespace {

// The parameters are taken by value so that the coroutine's frame owns them: the body passed in is
// a temporary that is gone while the request is still waiting.
QCoro::Task<Json> guardarItem(std::shared_ptr<InventarioOperativoService> service, std::optional<qint64> id, Json body)
{
    if (!id)
        co_return co_await service->crearItem(body);
    co_return co_await service->actualizarItem(*id, body);
}

QComboBox *lookupChoice(const QString &none, const QList<Opcion> &options, std::optional<qint64> chosen)
{
    auto *combo = new QComboBox;
    // The first entry carries a null value, which chosenId reads back as no id.
    combo->addItem(none, QVariant());
    for (const Opcion &option : options)
        combo->addItem(option.texto, option.valor);
    // Entries hold their ids as text, so the number is searched for as text: 7 is looked up as
    // "7". An id that is not in the list gives -1 and falls back to the first entry.
    const int at = chosen ? combo->findData(QString::number(*chosen)) : 0;
    combo->setCurrentIndex(at < 0 ? 0 : at);
    return combo;
}

std::optional<qint64> chosenId(const QComboBox *combo)
{
    const QVariant data = combo->currentData();
    // The text is wrapped as a JSON string so that intValue applies its usual id rules; text that
    // is not a whole number gives no id.
    return data.isNull() ? std::nullopt : intValue(Json(data.toString().toStdString()));
}

} // namespace

ItemOperativoDialog::ItemOperativoDialog(
    std::shared_ptr<InventarioOperativoService> service, const Json &lookups, std::optional<Json> item, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_item(std::move(item))
{
    // The dialog deletes itself once closed, so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("itemOperativoDialog"));
    setWindowTitle(m_item ? QStringLiteral("Editar item") : QStringLiteral("Nuevo item operativo"));
    // A new item starts from ItemForm's defaults: quantities of "0", nothing chosen, active.
    const ItemForm start = m_item ? ItemForm::of(*m_item) : ItemForm();

    // Created without a parent; the scroll area takes ownership in setWidget below.
    m_form = new FormView(nullptr, QStringLiteral("Guardar"));
    m_form->setWriteWords(
        { QStringLiteral("el item pudo haberse guardado"), QStringLiteral("el inventario operativo") });
    // Uses m_form, so it can only be called once the form exists. The key serves both as object
    // name and as field key.
    const auto line = [this](const char *key, const QString &label, const QString &text, bool number = false) {
        auto *edit = new QLineEdit(text);
        edit->setObjectName(QString::fromLatin1(key));
        if (number)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_form->addField(QString::fromLatin1(key), label, edit);
    };
    line("nombre", QStringLiteral("Nombre"), start.nombre);
    line("presentacion", QStringLiteral("Presentación"), start.presentacion);
    line("cantidad_actual", QStringLiteral("Cantidad actual"), start.cantidadActual, true);
    line("stock_minimo", QStringLiteral("Stock mínimo"), start.stockMinimo, true);
    line("consumo_diario_promedio", QStringLiteral("Consumo diario promedio"), start.consumoDiarioPromedio, true);
    m_form->addField(QStringLiteral("categoria_operativa_id"), QStringLiteral("Categoría operativa"),
        lookupChoice(QStringLiteral("Sin categoría"), opciones(lookups, "categorias"), start.categoriaOperativaId));
    // Starts empty even when editing, as the item's current category is shown in the drop-down
    // above.
    line("categoria_nombre", QStringLiteral("Nueva categoría"), QString());
    m_form->addField(QStringLiteral("proveedor_id"), QStringLiteral("Proveedor operativo"),
        lookupChoice(QStringLiteral("Sin proveedor"), opciones(lookups, "proveedores"), start.proveedorId));
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"),
        lookupChoice(QStringLiteral("General"), opciones(lookups, "sucursales"), start.sucursalId));
    m_notas = new QPlainTextEdit(start.notas);
    m_notas->setObjectName(QStringLiteral("notas"));
    // Tab moves on to the next field instead of being typed into the notes.
    m_notas->setTabChangesFocus(true);
    // Two lines of text plus 16 pixels: with a line spacing of 15 the box is 46 high.
    m_notas->setFixedHeight(2 * m_notas->fontMetrics().lineSpacing() + 16);
    m_form->addField(QStringLiteral("notas"), QStringLiteral("Notas"), m_notas);
    m_activo = new QCheckBox(QStringLiteral("Activo"));
    m_activo->setObjectName(QStringLiteral("activo"));
    m_activo->setChecked(start.activo);
    m_form->addField(QStringLiteral("activo"), QString(), m_activo);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("cancelarButton"));
    // Keeps Enter in a text field from pressing Cancel, since a dialog's push buttons are
    // auto-default unless told otherwise.
    m_cancelar->setAutoDefault(false);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_form->addButton(m_cancelar);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    key_rules::bindDialog(this, m_form->saveButton(), m_cancelar);

    // A short window scrolls the form; its buttons stay in sight.
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_form);
    layout->addWidget(scroll, 1);
    m_form->placeButtons(layout);
    resize(620, 560);
}

QLineEdit *ItemOperativoDialog::field(const QString &key) const
{
    // Null when the key belongs to another kind of widget; drop-downs are reached through
    // choice().
    return qobject_cast<QLineEdit *>(m_form->field(key));
}

QComboBox *ItemOperativoDialog::choice(const QString &key) const
{
    return qobject_cast<QComboBox *>(m_form->field(key));
}

ItemForm ItemOperativoDialog::values() const
{
    // Read afresh from the widgets at each call. The lookups are not checked for null, so each key
    // must be one the constructor added with that widget type.
    ItemForm f;
    f.nombre = field(QStringLiteral("nombre"))->text();
    f.presentacion = field(QStringLiteral("presentacion"))->text();
    f.cantidadActual = field(QStringLiteral("cantidad_actual"))->text();
    f.stockMinimo = field(QStringLiteral("stock_minimo"))->text();
    f.consumoDiarioPromedio = field(QStringLiteral("consumo_diario_promedio"))->text();
    f.categoriaOperativaId = chosenId(choice(QStringLiteral("categoria_operativa_id")));
    f.categoriaNombre = field(QStringLiteral("categoria_nombre"))->text();
    f.proveedorId = chosenId(choice(QStringLiteral("proveedor_id")));
    f.sucursalId = chosenId(choice(QStringLiteral("sucursal_id")));
    f.notas = m_notas->toPlainText();
    f.activo = m_activo->isChecked();
    return f;
}

void ItemOperativoDialog::guardar()
{
    const ItemForm f = values();
    // Any error ends the save before a request is made.
    if (!m_form->validate(f.validate()).isEmpty())
        return;
    // An item without a readable id is never sent.
    const std::optional<qint64> id = m_item ? intValue(valueAt(*m_item, "id")) : std::nullopt;
    // Without this stop, guardarItem would take the missing id for a new item and create a second
    // one.
    if (m_item && !id)
        return ToastService::show(parentWidget(),
            QStringLiteral("Error guardando item: ") + QStringLiteral("el item no tiene un id válido."),
            ToastKind::Error);
    // The body is built from the values read above, so later typing does not change what is sent.
    m_form->submit(guardarItem(m_service, id, f.toItem().toJson()), [this](Outcome<Json> outcome) {
        if (outcome.ok())
            return accept();
        // A refusal is shown as a toast over the parent. An unknown outcome gets no toast here,
        // because the write may have been stored; in both cases the dialog stays open.
        if (!write_outcome::isUnknown(outcome.error()))
            ToastService::show(parentWidget(),
                QStringLiteral("Error guardando item: ")
                    + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo guardar.")),
                ToastKind::Error);
    });
}

// Arguments are held by value because this coroutine is suspended for as long as the dialog is
// open.
QCoro::Task<bool> ItemOperativoDialog::ask(
    QWidget *parent, std::shared_ptr<InventarioOperativoService> service, Json lookups, std::optional<Json> item)
{
    // Only the result code is kept, as the dialog frees itself on closing.
    const int result
        = co_await openAndWait(new ItemOperativoDialog(std::move(service), lookups, std::move(item), parent));
    co_return result == QDialog::Accepted;
}
