/*
 * Provides a placeholder meeting screen that shows its class name in a notice. registerStandIn()
 * adds a factory for it to the view registry, and each screen so created logs when it is added.
 */
#include "MeetingStandIn.h"

#include "ui/ClassName.h"
#include "ui/ViewRegistry.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

MeetingStandIn::MeetingStandIn(const QString &className) : kv3::views::MeetingView(className)
{
    auto *col = new QVBoxLayout(content);
    lbl_Name = new QLabel(content);
    lbl_Name->setObjectName(QStringLiteral("lbl_Name"));
    lbl_Name->setTextFormat(Qt::PlainText);
    lbl_Name->setAlignment(Qt::AlignCenter);
    lbl_Name->setText(ui::classNameWithoutPackage(className) + QStringLiteral(" is not part of this build yet."));
    col->addWidget(lbl_Name);
}

void MeetingStandIn::onMeetingViewAdd()
{
    MeetingView::onMeetingViewAdd();
    qInfo().noquote() << "stand-in shown:" << className();
}

void MeetingStandIn::registerStandIn(const QString &className)
{
    // The first registration wins, so a real screen must be registered before this call.
    if (ui::ViewRegistry::instance().contains(className))
        return;
    // The name is captured by value because the factory runs after this call has returned.
    ui::ViewRegistry::instance().add(className, [className] { return new MeetingStandIn(className); });
}
