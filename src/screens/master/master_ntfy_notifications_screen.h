// The operator's sender of a manual notification to the administrators of
// one chosen tenant: the target, the message with every field the channel
// takes, and the answer of the last send.
#pragma once

#include "core/guarded_launch.h"
#include "data/json.h"

#include <QWidget>

#include <memory>
#include <optional>

class BusyRing;
class MasterTenantsService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// A widget that loads itself on construction and reports progress through two signals. The
// accessors expose its inner widgets, which stay owned by the screen through Qt's parent tree.
class MasterNtfyNotificationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MasterNtfyNotificationsScreen(std::shared_ptr<MasterTenantsService> service, QWidget *parent = nullptr);

    // True from construction until the first load has ended.
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    QComboBox *tenantChoice() const { return m_tenant; }
    QComboBox *priorityChoice() const { return m_priority; }
    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *messageField() const { return m_message; }
    QLineEdit *tagsField() const { return m_tags; }
    QLineEdit *clickField() const { return m_click; }
    QLineEdit *iconField() const { return m_icon; }
    QCheckBox *markdownSwitch() const { return m_markdown; }
    QPlainTextEdit *actionsField() const { return m_actions; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *messageError() const { return m_messageError; }
    QLabel *clickError() const { return m_clickError; }
    QLabel *iconError() const { return m_iconError; }
    std::optional<qint64> selectedTenant() const { return m_selected; }
    // The value a send would use, even when the box shows no entry.
    int priority() const { return m_priorityValue; }
    std::optional<Json> lastResult() const { return m_lastResult; }

    void load();
    void send();
    void clearForm();

signals:
    // Emitted when a load has been applied or has failed, after the form is shown.
    void loaded();
    // Emitted after success or failure, but not when send() stops at a check.
    void sendFinished();

private:
    void showLoaded();
    void showTenantChips();
    void showLastResult();
    void showSending();

    std::shared_ptr<MasterTenantsService> m_service;
    // Page 0 is the busy page, page 1 the form.
    QStackedWidget *m_stack;
    QLabel *m_brand;
    QLabel *m_targetText;
    QComboBox *m_tenant;
    QWidget *m_chips;
    QLineEdit *m_title;
    QPlainTextEdit *m_message;
    // A FieldErrorLine underneath, like the other two error labels.
    QLabel *m_messageError;
    QComboBox *m_priority;
    QLineEdit *m_tags;
    QLineEdit *m_click;
    QLabel *m_clickError;
    QLineEdit *m_icon;
    QLabel *m_iconError;
    QCheckBox *m_markdown;
    QPlainTextEdit *m_actions;
    QPushButton *m_send;
    BusyRing *m_sendSpinner;
    QPushButton *m_clear;
    QWidget *m_resultCard;
    QLabel *m_resultLines;
    bool m_loading = true;
    bool m_sending = false;
    Json m_tenants = Json::array();
    Json m_options = Json::array();
    // Stays an object, so lookups fall back to defaults before the first load.
    Json m_config = Json::object();
    // Empty when there is no tenant to choose; send() refuses in that case.
    std::optional<qint64> m_selected;
    int m_priorityValue = 3;
    // The last successful answer; clearForm() resets it, a failed send does not.
    std::optional<Json> m_lastResult;
    LatestRequest m_loads;
};
