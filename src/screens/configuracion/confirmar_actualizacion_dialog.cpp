/*
 * Asks whether the offered version should be installed and answers true or false from a coroutine.
 * The dialog shows the version, the changes and a warning note; its two buttons end it through
 * accept or reject, and confirmarActualizacion turns that result into the answer.
 */
#include "screens/configuracion/confirmar_actualizacion_dialog.h"

#include "services/update_service.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shows the manifest's text literally, tags included. The parent may be null when a container
// takes the label over later, as the scroll area does with the changes.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ConfirmarActualizacionDialog::ConfirmarActualizacionDialog(const VersionInfo &manifest, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmarActualizacionDialog"));
    setWindowTitle(QStringLiteral("Confirmar Actualización"));
    // The dialog deletes itself once closed, so the coroutine below reads only the result of the
    // wait and does not touch the dialog afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(380);
    auto *layout = new QVBoxLayout(this);

    auto *version = plainLabel(QStringLiteral("Versión disponible: ") + manifest.version, this);
    version->setObjectName(QStringLiteral("versionText"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    layout->addWidget(version);

    auto *heading = plainLabel(QStringLiteral("Cambios:"), this);
    heading->setFont(bold);
    layout->addWidget(heading);

    // A long list of changes scrolls inside the dialog, which stays on screen.
    auto *changes = plainLabel(manifest.changelog, nullptr);
    changes->setObjectName(QStringLiteral("changelogText"));
    changes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    changes->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QFont small = changes->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    changes->setFont(small);
    style_roles::apply(changes, StyleRole::Muted);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(changes);
    // The area asks for the height of its contents and the Maximum policy keeps it from growing
    // past that, so a short list leaves no gap. A long one stops at 220 pixels and scrolls.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    scroll->setMaximumHeight(220);
    layout->addWidget(scroll);

    auto *note = plainLabel(actualizacion_texts::nota, this);
    note->setObjectName(QStringLiteral("noteText"));
    style_roles::apply(note, StyleRole::Warning);
    layout->addWidget(note);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_update = new QPushButton(QStringLiteral("Actualizar"), this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    // Installing as the administrator is not something Enter should start.
    key_rules::bindDialog(this, m_cancel, m_cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_update);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_update, &QPushButton::clicked, this, &QDialog::accept);
    // The initial focus is on Cancelar too, so a key pressed as the dialog appears does not reach
    // Actualizar.
    m_cancel->setFocus();
}

// The manifest is taken by value, which keeps it in the coroutine's own frame. Every result other
// than Accepted counts as a no.
QCoro::Task<bool> confirmarActualizacion(QWidget *parent, VersionInfo manifest)
{
    auto *dialog = new ConfirmarActualizacionDialog(manifest, parent);
    const int result = co_await openAndWait(dialog);
    co_return result == QDialog::Accepted;
}
