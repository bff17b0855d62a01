/*
 * Builds the entry or exit choice and the error lines of a stock adjustment form. segmentos()
 * checks "Entrada" before it connects the signals, so onTipo is not called for the starting choice
 * and the caller must itself begin with "entrada".
 */
#include "screens/common/stock_adjust_parts.h"

#include "ui/field_error_line.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock_adjust {

Segmentos segmentos(QWidget *content, QVBoxLayout *column, std::function<void(const QString &tipo)> onTipo)
{
    auto *row = new QHBoxLayout;
    auto *group = new QButtonGroup(content);
    Segmentos out;
    out.entrada
        = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), QStringLiteral("Entrada"), content);
    out.entrada->setObjectName(QStringLiteral("entrada"));
    out.salida
        = new QPushButton(material_icons::themedIcon(QStringLiteral("remove")), QStringLiteral("Salida"), content);
    out.salida->setObjectName(QStringLiteral("salida"));
    for (QPushButton *segment : { out.entrada, out.salida }) {
        segment->setCheckable(true);
        // Push buttons inside a QDialog are auto-default, so without this Enter in a field could
        // press a segment.
        segment->setAutoDefault(false);
        group->addButton(segment);
        row->addWidget(segment);
    }
    group->setExclusive(true);
    out.entrada->setChecked(true);
    column->addLayout(row);
    // One change toggles both buttons, one off and one on; reporting only the "on" side gives a
    // single onTipo call.
    QObject::connect(out.entrada, &QPushButton::toggled, content, [onTipo](bool on) {
        if (on)
            onTipo(QStringLiteral("entrada"));
    });
    QObject::connect(out.salida, &QPushButton::toggled, content, [onTipo](bool on) {
        if (on)
            onTipo(QStringLiteral("salida"));
    });
    return out;
}

QLabel *lineaError(QWidget *parent, const QString &name)
{
    auto *line = new FieldErrorLine(parent);
    line->setObjectName(name);
    return line;
}

void mostrarError(QLabel *label, const QString &text)
{
    if (auto *line = qobject_cast<FieldErrorLine *>(label))
        return line->setMessage(text);
    // A plain QLabel is accepted too; it is hidden when the text is empty.
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace stock_adjust
