// The sheet of print options that the invoice view and the letter screens
// open from the bottom of the window: a heading, a line under it, one switch
// per option with its explanation and, where the opener offers it, the
// header template choice. It keeps no option of its own: each switch and
// the template choice report to the opener, which applies and stores them.
#pragma once

#include "ui/bottom_sheet.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;

class PrintOptionsSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Switch {
        QString label;
        QString subtitle; // empty: none
        bool value = false;
        std::function<void(bool)> toggled;
    };
    struct TemplateChoice {
        int value = 0;
        QString label;
        QString line;
    };
    struct Spec {
        QString objectName;
        QString title; // the window title and the heading
        QString subtitle;
        QString subtitleName = QStringLiteral("sheetSubtitle");
        QList<Switch> switches;
        // The template block; none is shown without choices.
        QString templateHeading;
        QString templateNote;
        QList<TemplateChoice> templates;
        int currentTemplate = 0;
        std::function<void(int)> templateChosen;
    };

    PrintOptionsSheet(Spec spec, QWidget *parent);

    void setSubtitle(const QString &text);

private:
    QLabel *m_subtitle = nullptr;
};
