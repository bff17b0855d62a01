// The drawer menu of the window shell: the places of the system the signed-in
// user may open, grouped in collapsible sections. The entries are data
// (navigationMenu) filtered for one user (visibleMenu); NavigationMenu draws
// the filtered menu and reports the route chosen.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class UrlOpener;

struct MenuCondition {
    enum class Kind {
        Always,
        Holds, // the one name
        AnyOf, // at least one name, tried in order
        AllOf, // every name
        Operator, // the platform operator
    };
    Kind kind = Kind::Always;
    QStringList names;
    bool restaurantOnly = false;

    static MenuCondition always() { return {}; }
    static MenuCondition holds(const QString &name) { return { Kind::Holds, { name }, false }; }
    static MenuCondition anyOf(const QStringList &names) { return { Kind::AnyOf, names, false }; }
    static MenuCondition allOf(const QStringList &names) { return { Kind::AllOf, names, false }; }
    static MenuCondition operatorOnly() { return { Kind::Operator, {}, false }; }
    MenuCondition restaurant() const
    {
        MenuCondition c = *this;
        c.restaurantOnly = true;
        return c;
    }
};

// What the menu knows of the user and the company.
struct MenuContext {
    std::function<bool(const QString &)> can; // AuthService::hasPermission
    bool restaurant = false; // the company's activity is "restaurante"
    bool isOperator = false; // AuthService::isMasterTenantAdmin

    bool holds(const MenuCondition &condition) const;
};

struct MenuEntry {
    QString glyph;
    QString label;
    QString route; // empty for the web portal entry
    MenuCondition shownWhen;
    bool opensWebPortal = false;
};

struct MenuSection {
    QString glyph;
    QString title;
    MenuCondition shownWhen;
    QList<MenuEntry> entries;
};

struct NavigationMenuModel {
    QList<MenuEntry> topEntries; // "Dashboard" and the operator entries
    QList<MenuSection> sections;
};

// The whole menu, unfiltered, in drawer order.
const NavigationMenuModel &navigationMenu();
// The menu as one user sees it: a section shown by its own condition, even
// when none of its entries is; entries of hidden sections are never shown.
NavigationMenuModel visibleMenu(const MenuContext &context);

class NavigationMenu : public QWidget {
    Q_OBJECT
public:
    // The web portal entry opens `portalAddress` through `opener`.
    NavigationMenu(const NavigationMenuModel &menu, std::shared_ptr<UrlOpener> opener,
        std::optional<QUrl> portalAddress, QWidget *parent = nullptr);

signals:
    void routeChosen(const QString &route);

private:
    QWidget *makeEntry(const MenuEntry &entry);
    QWidget *makeSection(const MenuSection &section);

    std::shared_ptr<UrlOpener> m_opener;
    std::optional<QUrl> m_portalAddress;
};

// One row of the drawer: a glyph before the label.
class MenuRow : public QWidget {
    Q_OBJECT
public:
    MenuRow(const QString &glyph, const QString &label, QWidget *parent = nullptr);
    QString label() const { return m_label; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_hover = false;
};
