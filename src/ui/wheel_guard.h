// The mouse wheel over a drop-down or a number box that does not have the
// focus scrolls the panel around it instead of changing the value, so that a
// user scrolling a form never changes a document type or a seller unseen.
// A click or Tab gives the box the focus; then the wheel changes it.
#pragma once

class QApplication;
class QObject;

namespace wheel_guard {

// Once per application: every QComboBox and QAbstractSpinBox, present and future.
void install(QApplication *app);
// Whether it is installed on the application.
bool isInstalled();

} // namespace wheel_guard
