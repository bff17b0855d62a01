// "/configuracion/tema": the three theme colours, each with its swatch, a
// picker and a hexadecimal field. A colour chosen here takes effect at once
// through ThemeNotifier (window, app bars, the next PDF); the save icon also
// sends the three colours to the tenant's colours record.
#pragma once

#include "screens/configuracion/tema_state.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class ApiClient;
class AppBar;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

class TemaScreen : public QWidget {
    Q_OBJECT
public:
    // `client` is the page's configured backend client, used only by the save.
    TemaScreen(ThemeNotifier *theme, std::shared_ptr<ApiClient> client, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    QAction *saveAction() const { return m_saveCommand; }
    QLineEdit *hexField(ThemeSlot slot) const { return section(slot).hex; }
    QLabel *colorLineLabel(ThemeSlot slot) const { return section(slot).line; }
    QLabel *swatch(ThemeSlot slot) const { return section(slot).swatch; }
    QPushButton *pickButton(ThemeSlot slot) const { return section(slot).pick; }

signals:
    // After each save to the server, whatever its end; after each picker
    // dialog was answered (for tests).
    void saveFinished();
    void pickFinished();

private:
    struct Section {
        QLabel *swatch = nullptr;
        QLabel *line = nullptr;
        QPushButton *pick = nullptr;
        QLineEdit *hex = nullptr;
    };
    const Section &section(ThemeSlot slot) const { return m_sections[std::size_t(slot)]; }
    QWidget *buildSection(ThemeSlot slot);
    void syncFromTheme();
    void applyTyped(ThemeSlot slot);
    void openPicker(ThemeSlot slot);
    void saveToServer();

    QPointer<ThemeNotifier> m_theme;
    std::shared_ptr<ApiClient> m_client;
    AppBar *m_bar;
    QAction *m_saveCommand;
    std::array<Section, 3> m_sections;
};
