/*
 * Holds the lines of a journal entry as a list of records, each keeping its values beside the
 * widgets that edit them, and turns that list into JSON text and back. Signal handlers write what
 * is typed or picked into the record and then emit changed; an amount also redraws the totals. A
 * handler finds its record through the line's block widget, since positions shift when a line is
 * removed. Accounts and lines may be set in either order, because both paths refill the account
 * boxes from the records.
 */
#include "screens/contabilidad/asiento_lineas.h"

#include "data/json_cast.h"
#include "screens/contabilidad/asientos_screens.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

AsientoLineas::AsientoLineas(QWidget *parent)
    : LineasEditor(QStringLiteral("Detalles"), Summary::AfterAdd, parent)
{
    summary()->setObjectName(QStringLiteral("totales"));
    // Draws the totals for zero lines, "Debe: 0.00 | Haber: 0.00". It has to run in this
    // constructor: while the base is being built, the override here cannot be reached.
    showSummary();
}

QWidget *AsientoLineas::appendEmpty()
{
    append(Linea {});
    return m_lineas.constLast().cuentaBox;
}

QWidget *AsientoLineas::refusalFocus() const
{
    for (const Linea &linea : m_lineas) {
        if (readString(linea.cuenta).isEmpty())
            return linea.cuentaBox;
    }
    if (!m_lineas.isEmpty())
        return m_lineas.constFirst().debeBox;
    return agregar();
}

QString AsientoLineas::lineas() const
{
    Json lineas = Json::array();
    for (const Linea &linea : m_lineas) {
        Json entry = Json::object();
        // A line without an id is a new one, so the key is left out rather than written as null.
        if (!linea.id.is_null())
            entry["id"] = linea.id;
        entry["cuenta_contable_id"] = linea.cuenta;
        entry["debe"] = linea.debe;
        entry["haber"] = linea.haber;
        entry["descripcion"] = toStd(linea.descripcion);
        lineas.push_back(std::move(entry));
    }
    return QString::fromUtf8(dumpJson(lineas));
}

void AsientoLineas::setLineas(const QString &lineas)
{
    QList<QWidget *> blocks;
    for (const Linea &linea : std::as_const(m_lineas))
        blocks << linea.block;
    // The block pointers are collected first, and the records dropped before the blocks go to
    // clearRows, so no record is left pointing at a block being cleared.
    m_lineas.clear();
    clearRows(blocks);
    const std::optional<Json> parsed = parseJson(lineas.toUtf8());
    // Text that does not parse, or parses to something other than an array, leaves the editor with
    // no lines.
    for (const Json &entry : parsed && parsed->is_array() ? *parsed : Json::array()) {
        Linea linea;
        linea.id = valueAt(entry, "id");
        const std::optional<QString> cuenta = readText(valueAt(entry, "cuenta_contable_id"));
        linea.cuenta = cuenta && !cuenta->isEmpty() ? Json(toStd(*cuenta)) : Json(nullptr);
        linea.debe = readDouble(valueAt(entry, "debe")).value_or(0);
        linea.haber = readDouble(valueAt(entry, "haber")).value_or(0);
        linea.descripcion = readString(valueAt(entry, "descripcion"));
        append(std::move(linea));
    }
    // append already redraws the totals, but with an empty array it never runs and the old sums
    // would stay. changed is emitted once here for the whole load, as append itself emits nothing.
    showSummary();
    emit changed();
}

void AsientoLineas::setCuentas(const QList<ModuleChoice> &cuentas)
{
    m_cuentas = cuentas;
    for (const Linea &linea : std::as_const(m_lineas))
        fillCuentaBox(linea);
}

void AsientoLineas::fillCuentaBox(const Linea &linea)
{
    // Selecting the stored account would otherwise reach the currentIndexChanged handler and emit
    // changed as if the user had picked it.
    const QSignalBlocker quiet(linea.cuentaBox);
    linea.cuentaBox->clear();
    for (const ModuleChoice &cuenta : std::as_const(m_cuentas))
        linea.cuentaBox->addItem(cuenta.label, cuenta.value);
    // An account missing from the list gives -1, so the box shows no choice while linea.cuenta
    // keeps its id and is still written out by lineas().
    linea.cuentaBox->setCurrentIndex(linea.cuenta.is_string()
            ? linea.cuentaBox->findData(QString::fromStdString(linea.cuenta.get<std::string>()))
            : -1);
}

// The pointer leads into m_lineas, so use it at once and do not keep it past an append or a
// removal.
AsientoLineas::Linea *AsientoLineas::lineaOf(QWidget *block)
{
    for (Linea &l : m_lineas) {
        if (l.block == block)
            return &l;
    }
    return nullptr;
}

void AsientoLineas::append(Linea linea)
{
    QWidget *block = addRow();
    auto *grid = new QGridLayout(block);
    grid->setContentsMargins(0, 4, 0, 4);
    linea.block = block;
    linea.cuentaBox = new QComboBox(block);
    linea.cuentaBox->setAccessibleName(QStringLiteral("Cuenta"));
    linea.cuentaBox->setToolTip(QStringLiteral("Cuenta"));
    linea.cuentaBox->setPlaceholderText(QStringLiteral("Cuenta"));
    linea.cuentaBox->setMinimumContentsLength(12);
    linea.cuentaBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    linea.debeBox = lineas_editor::numberBox(QStringLiteral("Debe"), linea.debe, block);
    linea.haberBox = lineas_editor::numberBox(QStringLiteral("Haber"), linea.haber, block);
    linea.descripcionBox = new QLineEdit(linea.descripcion, block);
    linea.descripcionBox->setPlaceholderText(QStringLiteral("Descripción (opcional)"));
    linea.descripcionBox->setAccessibleName(QStringLiteral("Descripción (opcional)"));
    linea.quitarButton = removeButton(block);
    // Each box under its own caption: the amounts show a number, not their placeholder.
    const QList<QPair<QString, QWidget *>> captioned = { { QStringLiteral("Cuenta"), linea.cuentaBox },
        { QStringLiteral("Debe"), linea.debeBox }, { QStringLiteral("Haber"), linea.haberBox } };
    for (int column = 0; column < captioned.size(); ++column) {
        auto *caption = new QLabel(captioned[column].first, block);
        caption->setBuddy(captioned[column].second);
        style_roles::apply(caption, StyleRole::Caption);
        grid->addWidget(caption, 0, column);
        grid->addWidget(captioned[column].second, 1, column);
    }
    grid->addWidget(linea.quitarButton, 1, 3);
    grid->addWidget(linea.descripcionBox, 2, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);

    // Builds the slot for either amount: the member pointer says which field to store into, so
    // "Debe" and "Haber" share one handler.
    const auto amount = [this, block](double Linea::*value) {
        return [this, block, value](const QString &text) {
            if (Linea *l = lineaOf(block))
                l->*value = lineas_editor::numberOf(text);
            showSummary();
            emit changed();
        };
    };
    connect(linea.debeBox, &QLineEdit::textChanged, this, amount(&Linea::debe));
    connect(linea.haberBox, &QLineEdit::textChanged, this, amount(&Linea::haber));
    connect(linea.descripcionBox, &QLineEdit::textChanged, this, [this, block](const QString &text) {
        if (Linea *l = lineaOf(block))
            l->descripcion = text;
        emit changed();
    });
    connect(linea.cuentaBox, &QComboBox::currentIndexChanged, this, [this, block](int index) {
        Linea *l = lineaOf(block);
        // Index -1 means no choice and must not wipe the stored account.
        if (!l || index < 0)
            return;
        l->cuenta = toStd(l->cuentaBox->itemData(index).toString());
        emit changed();
    });
    m_lineas.append(std::move(linea));
    // linea has been moved from by now, so the box is filled from the stored record.
    fillCuentaBox(m_lineas.constLast());
    showSummary();
}

// Forgets the record only; the widgets and the totals are not touched here.
void AsientoLineas::dropLine(QWidget *block)
{
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        if (m_lineas[i].block == block) {
            m_lineas.removeAt(i);
            break;
        }
    }
}

void AsientoLineas::showSummary()
{
    // The sums go through the same JSON and the same asientos::totales that verificar uses. Only
    // the display rounds: 100.004 against 100 shows 100.00 twice, yet verificar refuses it.
    const asientos::Totales t = asientos::totales(parseJson(lineas().toUtf8()).value_or(Json::array()));
    summary()->setText(QStringLiteral("Debe: %1 | Haber: %2").arg(t.debe, 0, 'f', 2).arg(t.haber, 0, 'f', 2));
}
