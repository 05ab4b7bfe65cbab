#include "StandInScreen.h"

#include "amf/AmfJson.h"
#include "ui/ViewRegistry.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

StandInScreen::StandInScreen(const QString &className, Details details)
    : ui::View(className), m_details(std::move(details))
{
    setTitle(localName());
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    lbl_Name = new QLabel(className + QStringLiteral(" (stand-in)"), this);
    lbl_Name->setObjectName(QStringLiteral("lbl_Name"));
    lbl_Details = new QLabel(this);
    lbl_Details->setObjectName(QStringLiteral("lbl_Details"));
    for (QLabel *l : {lbl_Name, lbl_Details}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        col->addWidget(l);
    }
    col->addStretch(1);
}

void StandInScreen::viewAdded()
{
    showData();
}

void StandInScreen::showData()
{
    QString text = m_details ? m_details() : QString();
    if (!data().isUndefined()) {
        const QJsonValue json = amf::toJson(data());
        const QString shown = json.isObject()  ? QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact))
                              : json.isArray() ? QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact))
                                               : json.toVariant().toString();
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + shown;
    }
    lbl_Details->setText(text);
    qInfo().noquote() << "stand-in shown:" << className() << (m_details ? m_details() : QString());
}

void StandInScreen::registerStandIn(const QString &className, Details details)
{
    auto &registry = ui::ViewRegistry::instance();
    if (registry.contains(className))
        return;
    registry.add(className, [className, details] { return new StandInScreen(className, details); });
}

ui::View *StandInScreen::createWithData(const QString &className, const amf::Value &data)
{
    ui::View *view = ui::ViewRegistry::instance().create(className);
    if (!view)
        return nullptr;
    view->setData(data);
    if (auto *standIn = qobject_cast<StandInScreen *>(view))
        standIn->showData();
    return view;
}
