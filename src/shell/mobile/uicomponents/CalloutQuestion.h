#pragma once
// A ready yes/no callout with a never-ask-again check box that calls named
// methods of target objects: Yes calls the Yes target's invokable method with
// no arguments, No calls the No target's with one flag (whether the box is
// ticked). A target without such a method gets a debug line instead. Neither
// button closes the callout; the called method does that.
#include "ui/Callout.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mobile::uicomponents {

class CalloutQuestion : public ui::Callout {
    Q_OBJECT
public:
    explicit CalloutQuestion(QWidget *parent = nullptr);

    void setYesFunction(QObject *target, const QString &method);
    void setNoFunction(QObject *target, const QString &method);

    QWidget *vg_Main;
    QLabel *label;
    QCheckBox *chk_NeverAsk;
    QPushButton *btn_Yes;
    QPushButton *btn_No;

    QPointer<QObject> o_YesTargetObject;
    QString s_YesTargetFunction;
    QPointer<QObject> o_NoTargetObject;
    QString s_NoTargetFunction;

private:
    void onYes();
    void onNo();
};

} // namespace mobile::uicomponents
