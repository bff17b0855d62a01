// A cart pane on a shown window for the cart tests, and the few moves a
// cashier makes on its cards and dialogs.
#pragma once

#include "pos_products.h"
#include "screens/ventas/pos/cart_lines_view.h"
#include "screens/ventas/pos/cart_panel.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/toast_service.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Both rights are set one by one, so a test of an administrator does not depend on the defaults of
// Flags.
inline cart_panel::Flags admin()
{
    cart_panel::Flags flags;
    flags.esAdmin = true;
    flags.puedeDarDescuento = true;
    return flags;
}

// The default flags, with no right granted here.
inline cart_panel::Flags cashier()
{
    return {};
}

// A cart pane on a shown window, for one screen, with the user's rights.
struct Pane {
    // The panel keeps company with the model and the lock by pointer, so both are declared before
    // the window: members go in reverse order, and the window deletes the panel while they still
    // exist.
    SaleModel model;
    SaleEditLock lock;
    QWidget window;
    // Owned by the window as its child; never delete it here.
    CartPanel *panel = nullptr;

    Pane(Testbed &bed, SalePolicy policy, cart_panel::Flags flags)
        : model(policy)
        , lock(std::make_shared<VentasService>(bed.client), 0,
              std::make_shared<ManualLockClock>(QDateTime::currentDateTimeUtc()),
              std::make_unique<ManualHeartbeatTimer>())
    {
        panel = new CartPanel(&model, &lock, nullptr, flags, &window);
        window.resize(520, 900);
        window.show();
        // The toast host is shared by the whole process, so use one Pane at a time: the end of one
        // clears the host for all. The dismissal drops a toast left by an earlier test.
        ToastService::setMessengerHost(&window);
        ToastService::dismiss();
    }
    // Runs before the members are destroyed, so the service lets go of the window while it is
    // still whole.
    ~Pane() { ToastService::setMessengerHost(nullptr); }

    CartLinesView *lines() const { return panel->linesView(); }

    // Scrolls first, because the part's rectangle is in viewport coordinates and moves with the
    // scrolling. By default a failed check only returns from this helper, and the calling test
    // goes on.
    void click(int row, CartLinesView::Part part)
    {
        lines()->scrollTo(lines()->model()->index(row, 0));
        const QRect r = lines()->partRect(row, part);
        QVERIFY2(!r.isEmpty(), "the card shows no such part");
        QTest::mouseClick(lines()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Waits until every dialog of the kind is deleted and its answer, if
    // any, was delivered; false after five seconds.
    template<typename T> bool gone() const
    {
        QElapsedTimer waited;
        waited.start();
        // Hidden dialogs count as well, since a closed one remains a child until its deferred
        // deletion runs during the wait.
        while (!window.findChildren<T *>().isEmpty() && waited.elapsed() < 5000)
            QTest::qWait(5);
        QCoreApplication::processEvents();
        return window.findChildren<T *>().isEmpty();
    }

    // The first visible dialog of the type, or null; a closed one still waiting for deletion is
    // passed over.
    template<typename T> T *dialog() const
    {
        for (T *d : window.findChildren<T *>()) {
            if (d->isVisible())
                return d;
        }
        return nullptr;
    }
};

// Sold without tax, since product gets no rate; costo becomes the purchase price.
inline Producto stocked(qint64 id, double precio, double existencias, double costo = 0)
{
    Producto p = product(id, precio);
    p.existencias = existencias;
    p.precioCompra = costo;
    return p;
}

// Clears the field and then sends one key at a time, so the field changes with each character,
// unlike paste. An empty text just clears it.
inline void type(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

inline void press(QWidget *parent, const char *name)
{
    auto *button = parent->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Pastes over what a field held: one change, as a paste is.
inline void paste(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field));
    QVERIFY(edit);
    edit->selectAll();
    // Replaces the selection and still obeys the field's validator, which setText would bypass.
    edit->insert(text);
}

// The marker tells a missing field from an empty one.
inline QString fieldText(QWidget *dialog, const char *field)
{
    auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field));
    return edit ? edit->text() : QStringLiteral("<none>");
}

// A hidden label reads as empty, just like a missing one, so a message counts only while it is on
// screen.
inline QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisible() ? label->text() : QString();
}
