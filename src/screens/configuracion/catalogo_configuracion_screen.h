// "Catalogo": the settings of the tenant's public online catalogue (whether
// it is published, its template, store name, public slug, description,
// colours, what it shows, WhatsApp orders, the welcome message), saved in
// one request that the backend synchronises with Catalogo OXA, and the
// command that sends the catalogue to Catalogo OXA again.
#pragma once

#include "screens/configuracion/catalogo_configuracion_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AppBar;
class CatalogoService;
class FormView;
class LoadStateStack;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CatalogoConfiguracionScreen : public QWidget {
    Q_OBJECT
public:
    CatalogoConfiguracionScreen(
        std::shared_ptr<CatalogoService> service, Navigator navigator, QWidget *parent = nullptr);

    const catalogo_config::CatalogoForm &state() const { return m_state; }
    AppBar *appBar() const { return m_bar; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    // The line or the several-line field of a text key.
    QLineEdit *line(const QString &key) const { return m_lines.value(key); }
    QPlainTextEdit *text(const QString &key) const { return m_texts.value(key); }
    QComboBox *plantilla() const { return m_plantilla; }
    QCheckBox *activo() const { return m_activo; }
    QCheckBox *mostrarPrecios() const { return m_precios; }
    QCheckBox *mostrarStock() const { return m_stock; }
    QCheckBox *pedidosWhatsapp() const { return m_whatsapp; }
    QLabel *statusText() const { return m_statusText; }
    QLabel *statusIcon() const { return m_statusIcon; }
    QPushButton *reenviarButton() const { return m_reenviar; }
    bool isResending() const { return m_resending; }

    QCoro::Task<void> cargar();
    void reenviarCatalogoOxa();

private:
    void build();
    void fillWidgets();
    void gather();
    void showStatus();
    void guardar();
    void setBusy(bool saving);

    std::shared_ptr<CatalogoService> m_service;
    Navigator m_nav;
    catalogo_config::CatalogoForm m_state;
    LatestLoader m_loader;
    bool m_read = false; // a load has succeeded: only then may the settings be sent
    bool m_resending = false;
    AppBar *m_bar = nullptr;
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QMap<QString, QLineEdit *> m_lines;
    QMap<QString, QPlainTextEdit *> m_texts;
    QComboBox *m_plantilla = nullptr;
    QCheckBox *m_activo = nullptr;
    QCheckBox *m_precios = nullptr;
    QCheckBox *m_stock = nullptr;
    QCheckBox *m_whatsapp = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_reenviar = nullptr;
};
