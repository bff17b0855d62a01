// Opening a dialog from a coroutine: the dialog is shown with open() and the
// coroutine resumes when it is answered or destroyed, never by running a
// nested event loop (exec()) under a suspended coroutine.
#pragma once

#include <QCoro/QCoroTask>

class QDialog;

// The dialog's result; QDialog::Rejected when it was destroyed unanswered.
// Both are delivered from the event loop, so the awaiting coroutine never
// runs inside a widget's destructor.
QCoro::Task<int> openAndWait(QDialog *dialog);
