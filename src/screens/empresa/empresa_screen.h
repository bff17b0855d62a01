// "Datos de la Empresa": the tenant's company record on one form: its fiscal
// identity and contact data, the business activity, the sales settings that
// the point of sale, the invoices and the shell read, the RarerAzo payment
// service, and the three logos. Saved as one multipart update; a refusal is
// told in the backend's words and the form keeps what was typed.
#pragma once

#include "screens/empresa/empresa_state.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <memory>

class EmpresaService;
class FilePicker;
class FormView;
class LoadStateStack;
class NetworkImage;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class EmpresaScreen : public QWidget {
    Q_OBJECT
public:
    // Without a picker the desktop's file dialog picks the logos.
    explicit EmpresaScreen(std::shared_ptr<EmpresaService> service, std::shared_ptr<FilePicker> picker = nullptr,
        QWidget *parent = nullptr);

    const empresa::EmpresaForm &state() const { return m_state; }
    LoadStateStack *stack() const { return m_stack; }
    FormView *form() const { return m_form; }
    QLineEdit *line(const QString &key) const { return m_lines.value(key); }
    QPlainTextEdit *direccion() const { return m_direccion; }
    QComboBox *actividad() const { return m_actividad; }
    QCheckBox *propinas() const { return m_propinas; }
    QComboBox *propinasModo() const { return m_propinasModo; }
    QLabel *propinasNota() const { return m_propinasNota; }
    QComboBox *modoIsv() const { return m_modoIsv; }
    QLabel *isvNota() const { return m_isvNota; }
    QCheckBox *ventaRapida() const { return m_ventaRapida; }
    QCheckBox *rarerazo() const { return m_rarerazo; }
    QAction *keyVisibility() const { return m_keyVisibility; }
    // The three logo blocks by form field ("logo", "logo_light", "logo_ticket").
    QPushButton *logoButton(const QString &field) const;
    QLabel *logoName(const QString &field) const;
    NetworkImage *logoPreview(const QString &field) const;

    // Reads the record again and fills the form.
    QCoro::Task<void> cargarEmpresa();

private:
    struct LogoBlock {
        QString field;
        QString successPrefix;
        QString failurePrefix;
        QPushButton *button = nullptr;
        QLabel *name = nullptr;
        NetworkImage *preview = nullptr;
    };

    void build();
    void fillWidgets();
    void gather();
    void showModes();
    void guardar();
    void pickLogo(int block);
    void showStoredLogos();
    std::optional<empresa::Logo> &logoOf(const QString &field);

    std::shared_ptr<EmpresaService> m_service;
    std::shared_ptr<FilePicker> m_picker;
    empresa::EmpresaForm m_state;
    LatestLoader m_loader;
    bool m_read = false; // a load has succeeded: only then may the form be sent
    bool m_logosPending = false; // logos picked since the last save
    LoadStateStack *m_stack = nullptr;
    FormView *m_form = nullptr;
    QMap<QString, QLineEdit *> m_lines;
    QPlainTextEdit *m_direccion = nullptr;
    QComboBox *m_actividad = nullptr;
    QCheckBox *m_propinas = nullptr;
    QComboBox *m_propinasModo = nullptr;
    QLabel *m_propinasNota = nullptr;
    QComboBox *m_modoIsv = nullptr;
    QLabel *m_isvNota = nullptr;
    QCheckBox *m_ventaRapida = nullptr;
    QCheckBox *m_rarerazo = nullptr;
    QAction *m_keyVisibility = nullptr;
    QList<LogoBlock> m_logos;
};
