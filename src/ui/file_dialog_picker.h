// The desktop's file picker: a file dialog for one file of the given
// extensions. There is no camera and no photo gallery on this platform.
#pragma once

#include "core/file_picker.h"

#include <QPointer>
#include <QWidget>

class FileDialogPicker : public FilePicker {
public:
    explicit FileDialogPicker(QWidget *parent = nullptr);

    bool offers(PickSource source) const override;
    QCoro::Task<std::optional<PickedFile>> pickOne(PickSource source, QStringList extensions) override;

private:
    QPointer<QWidget> m_parent;
};
