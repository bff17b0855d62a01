// The one-time address of a network thermal printer, asked when none is
// stored: the IP and the port (the stored port to start with). Used for one
// print only; the stored settings stay as they are.
#pragma once

#include "documents/print_dispatch.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;

class NetworkPrinterDialog : public QDialog {
    Q_OBJECT
public:
    NetworkPrinterDialog(int port, QWidget *parent);

    // Opens a dialog on `parent` (read only before the first wait) and waits
    // for it: the address, or none when it was cancelled, closed or left
    // without an IP.
    static QCoro::Task<std::optional<print_dispatch::NetworkTarget>> ask(QWidget *parent, int port);

    void done(int result) override;

private:
    QLineEdit *m_ip = nullptr;
    QLineEdit *m_port = nullptr;
    std::shared_ptr<std::optional<print_dispatch::NetworkTarget>> m_answer
        = std::make_shared<std::optional<print_dispatch::NetworkTarget>>();
};
