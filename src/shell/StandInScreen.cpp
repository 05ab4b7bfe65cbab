/*
 * Shows a sentence in place of a screen and offers a way out by button or Escape, which both end
 * in back. Screens are made through the view registry: registerStandIn stores a factory there, and
 * createWithData asks the registry for a view and hands it data. showData gathers the details and
 * data into a hidden label, when the view is added or when createWithData calls it.
 */
#include "StandInScreen.h"

#include "amf/AmfJson.h"
#include "ui/Popup.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StandInScreen::StandInScreen(const QString &className, Details details, const QString &what)
    : ui::View(className), m_details(std::move(details))
{
    setFocusPolicy(Qt::StrongFocus);
    setTitle(localName());
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    lbl_Name = new QLabel(className + QStringLiteral(" (stand-in)"), this);
    lbl_Name->setObjectName(QStringLiteral("lbl_Name"));
    lbl_Details = new QLabel(this);
    lbl_Details->setObjectName(QStringLiteral("lbl_Details"));
    // These two are children of the screen but not in its layout, so they take no space and are
    // still deleted with it.
    for (QLabel *l : {lbl_Name, lbl_Details}) {
        l->setTextFormat(Qt::PlainText);
        l->hide();
    }
    lbl_Missing = new QLabel(missingText(className, what), this);
    lbl_Missing->setObjectName(QStringLiteral("lbl_Missing"));
    lbl_Missing->setTextFormat(Qt::PlainText);
    lbl_Missing->setAlignment(Qt::AlignCenter);
    lbl_Missing->setWordWrap(true);
    col->addWidget(lbl_Missing);
    btn_Back = new QPushButton(tr("Back"), this);
    btn_Back->setObjectName(QStringLiteral("btn_Back"));
    col->addWidget(btn_Back, 0, Qt::AlignHCenter);
    col->addStretch(1);
    connect(btn_Back, &QPushButton::clicked, this, &StandInScreen::back);
}

// A given name is used as it stands. Otherwise the package is cut off and the class name is split
// into words, with runs of capitals kept together.
QString StandInScreen::missingText(const QString &className, const QString &what)
{
    if (!what.isEmpty())
        return tr("%1 is not available in this version.").arg(what);
    const QString local = className.section(u'.', -1);
    QString words;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QChar c = local.at(i);
        // A capital starts a word after a small letter or before one, so "PDFViewer" splits at the
        // V and "WVP" stays whole.
        const bool startsWord = i > 0 && c.isUpper() && (local.at(i - 1).isLower() || (i + 1 < local.size() && local.at(i + 1).isLower()));
        if (startsWord)
            words += u' ';
        // The first letter of a later word becomes small unless another capital follows:
        // "PDFViewer" gives "PDF viewer", but "OpenPDF" gives "Open PDF".
        words += i > 0 && startsWord && !(i + 1 < local.size() && local.at(i + 1).isUpper()) ? c.toLower() : c;
    }
    return tr("%1 is not available in this version.").arg(words);
}

void StandInScreen::back()
{
    // The nearest enclosing popup wins over the navigator and is closed without commit. With
    // neither, nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *popup = qobject_cast<ui::Popup *>(w)) {
            popup->close(false);
            return;
        }
    }
    if (navigator())
        navigator()->popView();
}

void StandInScreen::viewAdded()
{
    showData();
}

void StandInScreen::viewActivated()
{
    // Puts the keyboard focus on the screen itself, so that Escape reaches keyPressEvent.
    setFocus(Qt::OtherFocusReason);
}

void StandInScreen::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        back();
        return;
    }
    ui::View::keyPressEvent(e);
}

void StandInScreen::showData()
{
    QString text = m_details ? m_details() : QString();
    if (!data().isUndefined()) {
        // A JSON document holds only an object or an array, so a plain value such as a number or
        // text is turned into a string directly.
        const QJsonValue json = amf::toJson(data());
        const QString shown = json.isObject()  ? QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact))
                              : json.isArray() ? QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact))
                                               : json.toVariant().toString();
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + shown;
    }
    lbl_Details->setText(text);
    qInfo().noquote() << "stand-in shown:" << className() << (m_details ? m_details() : QString());
}

void StandInScreen::registerStandIn(const QString &className, Details details, const QString &what)
{
    auto &registry = ui::ViewRegistry::instance();
    if (registry.contains(className))
        return;
    // The lambda holds its own copies, because the registry may call it long after this function
    // has returned.
    registry.add(className, [className, details, what] { return new StandInScreen(className, details, what); });
}

ui::View *StandInScreen::createWithData(const QString &className, const amf::Value &data)
{
    ui::View *view = ui::ViewRegistry::instance().create(className);
    if (!view)
        return nullptr;
    // The data has to be set before showData reads it. The caller receives the view and must give
    // it a parent or delete it.
    view->setData(data);
    if (auto *standIn = qobject_cast<StandInScreen *>(view))
        standIn->showData();
    return view;
}
