#include "screens/contabilidad/asiento_lineas.h"

#include "data/json_cast.h"
#include "screens/contabilidad/asientos_screens.h"
#include "screens/relaciones/pedido_lineas.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *amountBox(const QString &label, double value, QWidget *parent)
{
    auto *box = new QLineEdit(pedidos::decimalText(value), parent);
    box->setPlaceholderText(label);
    box->setAccessibleName(label);
    box->setToolTip(label);
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

} // namespace

AsientoLineas::AsientoLineas(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    auto *title = new QLabel(QStringLiteral("Detalles"), this);
    style_roles::apply(title, StyleRole::Strong);
    column->addWidget(title);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_rows);
    m_agregar
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Agregar línea"), this);
    m_agregar->setObjectName(QStringLiteral("agregarLinea"));
    style_roles::apply(m_agregar, StyleRole::OutlineButton);
    connect(m_agregar, &QPushButton::clicked, this, [this] {
        append(Linea {});
        m_lineas.constLast().cuentaBox->setFocus(Qt::OtherFocusReason);
        emit changed();
    });
    column->addWidget(m_agregar, 0, Qt::AlignLeft);
    m_totales = new QLabel(this);
    m_totales->setObjectName(QStringLiteral("totales"));
    m_totales->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    style_roles::apply(m_totales, StyleRole::Strong);
    column->addWidget(m_totales);
    showTotales();
}

QString AsientoLineas::lineas() const
{
    Json lineas = Json::array();
    for (const Linea &linea : m_lineas) {
        Json entry = Json::object();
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
    for (const Linea &linea : std::as_const(m_lineas))
        delete linea.block;
    m_lineas.clear();
    const std::optional<Json> parsed = parseJson(lineas.toUtf8());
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
    showTotales();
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
    const QSignalBlocker quiet(linea.cuentaBox);
    linea.cuentaBox->clear();
    for (const ModuleChoice &cuenta : std::as_const(m_cuentas))
        linea.cuentaBox->addItem(cuenta.label, cuenta.value);
    linea.cuentaBox->setCurrentIndex(linea.cuenta.is_string()
            ? linea.cuentaBox->findData(QString::fromStdString(linea.cuenta.get<std::string>()))
            : -1);
}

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
    auto *block = new QWidget(this);
    auto *grid = new QGridLayout(block);
    grid->setContentsMargins(0, 4, 0, 4);
    linea.block = block;
    linea.cuentaBox = new QComboBox(block);
    linea.cuentaBox->setAccessibleName(QStringLiteral("Cuenta"));
    linea.cuentaBox->setToolTip(QStringLiteral("Cuenta"));
    linea.cuentaBox->setPlaceholderText(QStringLiteral("Cuenta"));
    linea.cuentaBox->setMinimumContentsLength(12);
    linea.cuentaBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    linea.debeBox = amountBox(QStringLiteral("Debe"), linea.debe, block);
    linea.haberBox = amountBox(QStringLiteral("Haber"), linea.haber, block);
    linea.descripcionBox = new QLineEdit(linea.descripcion, block);
    linea.descripcionBox->setPlaceholderText(QStringLiteral("Descripción (opcional)"));
    linea.descripcionBox->setAccessibleName(QStringLiteral("Descripción (opcional)"));
    linea.quitarButton = new QToolButton(block);
    linea.quitarButton->setIcon(material_icons::themedIcon(QStringLiteral("delete")));
    linea.quitarButton->setToolTip(QStringLiteral("Quitar línea"));
    linea.quitarButton->setAccessibleName(QStringLiteral("Quitar línea"));
    style_roles::apply(linea.quitarButton, StyleRole::DangerButton);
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

    // Each box stores into its own line, found by its block: removing a line
    // moves the others' places, not their values.
    const auto amount = [this, block](double Linea::*value) {
        return [this, block, value](const QString &text) {
            if (Linea *l = lineaOf(block))
                l->*value = parseDoubleText(text).value_or(0);
            showTotales();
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
        if (!l || index < 0)
            return;
        l->cuenta = toStd(l->cuentaBox->itemData(index).toString());
        emit changed();
    });
    connect(linea.quitarButton, &QToolButton::clicked, this, [this, block] { remove(block); });
    m_rows->addWidget(block);
    m_lineas.append(std::move(linea));
    fillCuentaBox(m_lineas.constLast());
    showTotales();
}

void AsientoLineas::remove(QWidget *block)
{
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        if (m_lineas[i].block == block) {
            m_lineas.removeAt(i);
            break;
        }
    }
    // Later: the press that asked for it is still being delivered to its button.
    block->hide();
    block->deleteLater();
    showTotales();
    emit changed();
}

void AsientoLineas::showTotales()
{
    const asientos::Totales t = asientos::totales(parseJson(lineas().toUtf8()).value_or(Json::array()));
    m_totales->setText(QStringLiteral("Debe: %1 | Haber: %2").arg(t.debe, 0, 'f', 2).arg(t.haber, 0, 'f', 2));
}
