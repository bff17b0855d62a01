#include "ui/export_path_notice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace export_notice {

void showPath(QWidget *context, const QString &title, const QString &path)
{
    auto *notice = new QDialog(context);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setObjectName(QStringLiteral("exportPathNotice"));
    notice->setWindowTitle(title);
    auto *layout = new QVBoxLayout(notice);
    auto *label = new QLabel(QStringLiteral("Archivo en: ") + path, notice);
    label->setObjectName(QStringLiteral("exportPath"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(notice);
    QPushButton *cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    QObject::connect(cerrar, &QPushButton::clicked, notice, &QDialog::close);
    layout->addWidget(buttons);
    notice->open();
}

} // namespace export_notice
