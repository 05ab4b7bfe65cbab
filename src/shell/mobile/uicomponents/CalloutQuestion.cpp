/*
 * Builds a question with two buttons and a check box, and turns each click into a call, by name,
 * on a target object. The setters only store target and method name; the lookup happens at the
 * click, so both can be set or replaced any time before it. The callout does not own its targets.
 */
#include "CalloutQuestion.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

namespace mobile::uicomponents {

namespace {
// The method of `target` named `name` taking exactly the given parameter types.
bool hasMethod(const QObject *target, const QString &name, const QByteArray &params)
{
    // The targets are held in QPointers, so one destroyed before the click arrives here as null.
    if (!target || name.isEmpty())
        return false;
    // indexOfMethod compares normalized signatures as text: name "leave" with params "bool" gives
    // "leave(bool)", which a method "leave()" does not match. It returns -1 when nothing matches.
    const QByteArray sig = QMetaObject::normalizedSignature((name.toUtf8() + '(' + params + ')').constData());
    return target->metaObject()->indexOfMethod(sig.constData()) >= 0;
}
}

CalloutQuestion::CalloutQuestion(QWidget *parent) : ui::Callout(parent)
{
    setHorizontalPosition(ui::CalloutPosition::Before);
    setVerticalPosition(ui::CalloutPosition::Middle);
    vg_Main = new QWidget;
    auto *col = new QVBoxLayout(vg_Main);
    label = new QLabel(vg_Main);
    // Any markup in the question text is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    chk_NeverAsk = new QCheckBox(QStringLiteral("Don't ask again"), vg_Main);
    btn_Yes = new QPushButton(QStringLiteral("Yes"), vg_Main);
    btn_No = new QPushButton(QStringLiteral("No"), vg_Main);
    col->addWidget(label);
    col->addWidget(chk_NeverAsk);
    auto *row = new QHBoxLayout;
    row->addWidget(btn_Yes);
    row->addWidget(btn_No);
    col->addLayout(row);
    setContent(vg_Main);
    connect(btn_Yes, &QPushButton::clicked, this, &CalloutQuestion::onYes);
    connect(btn_No, &QPushButton::clicked, this, &CalloutQuestion::onNo);
}

void CalloutQuestion::setYesFunction(QObject *target, const QString &method)
{
    o_YesTargetObject = target;
    s_YesTargetFunction = method;
}

void CalloutQuestion::setNoFunction(QObject *target, const QString &method)
{
    o_NoTargetObject = target;
    s_NoTargetFunction = method;
}

void CalloutQuestion::onYes()
{
    if (!hasMethod(o_YesTargetObject, s_YesTargetFunction, {})) {
        qDebug() << "CalloutQuestion - Function does not exist in Target";
        return;
    }
    // A direct call runs the method before onYes returns, on the calling thread.
    QMetaObject::invokeMethod(o_YesTargetObject, s_YesTargetFunction.toUtf8().constData(), Qt::DirectConnection);
}

void CalloutQuestion::onNo()
{
    if (!hasMethod(o_NoTargetObject, s_NoTargetFunction, "bool")) {
        qDebug() << "CalloutQuestion - Function does not exist in Target";
        return;
    }
    // The argument type has to agree with the "bool" looked up above.
    QMetaObject::invokeMethod(o_NoTargetObject, s_NoTargetFunction.toUtf8().constData(), Qt::DirectConnection,
                              Q_ARG(bool, chk_NeverAsk->isChecked()));
}

} // namespace mobile::uicomponents
