/*
 * Shows a picture in a heap-allocated dialog, scaled to fit a fixed square above a single close
 * button, and returns without waiting for the user.
 */
#include "screens/clientes/foto_cliente_dialog.h"

#include "ui/network_image.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

void showFotoCliente(QWidget *parent, const QString &storedName, const QString &title)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("fotoClienteDialog"));
    // The caller gets no pointer back, so the dialog has to delete itself, along with its child
    // widgets, once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *image = new NetworkImage(ImageLoader());
    image->setFit(NetworkImage::Fit::Contain);
    image->setFixedBox(QSize(480, 480));
    image->setStoredName(storedName);
    layout->addWidget(image);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->open();
}
