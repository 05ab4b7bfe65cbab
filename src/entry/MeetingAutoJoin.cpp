#include "MeetingAutoJoin.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "shell/services/SkinLoader.h"
#include "shell/services/SkinStyleSheet.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "remoting/RemotingClient.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace entry {

MeetingAutoJoin::MeetingAutoJoin() : ui::View(QString::fromLatin1(meetingApp_Tellarion_Android::kAutoJoinView))
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    lbl_Info = new QLabel(QStringLiteral("Joining the meeting, please wait..."), this);
    lbl_Info->setObjectName(QStringLiteral("lbl_Info"));
    lbl_Info->setAlignment(Qt::AlignCenter);
    col->addWidget(lbl_Info);
}

MeetingAutoJoin::~MeetingAutoJoin()
{
    if (m_sheet)
        m_sheet->abort();
}

bool MeetingAutoJoin::isColour(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(?:(?:0x|#)[0-9A-Fa-f]{6}|[0-9]{1,8})$"));
    return re.match(text).hasMatch();
}

void MeetingAutoJoin::viewAdded()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app || app->s_skinPath.isEmpty())
        return;
    const QString folder = HostMap::shared().mapAddress(app->s_skinPath);
    QNetworkAccessManager *network = AMFRemote::client().network();
    m_background = new MeetingBackground(network, this);
    m_background->lower();
    m_background->show();
    m_background->load(folder, [app](const QString &) { return app->skinLoader()->pieceExtension(); });
    QNetworkRequest request{QUrl(folder + QStringLiteral("customSkin.css"))};
    m_sheet = network->get(request);
    connect(m_sheet, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kMaxSheetBytes && m_sheet)
            m_sheet->abort();
    });
    connect(m_sheet, &QNetworkReply::finished, this, [this, reply = m_sheet] {
        reply->deleteLater();
        if (reply != m_sheet)
            return;
        m_sheet = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200)
            applySkinStyle(reply->readAll());
    });
}

void MeetingAutoJoin::viewRemoved()
{
    if (QNetworkReply *reply = m_sheet) {
        m_sheet = nullptr;
        reply->abort();
    }
}

void MeetingAutoJoin::applySkinStyle(const QByteArray &text)
{
    auto *app = meetingApp_Tellarion_Android::instance();
    const auto sheet = shell::SkinStyleSheet::parse(QString::fromUtf8(text));
    if (!app || !sheet.ok())
        return;
    amf::Value read = amf::Value::record();
    shell::SkinLoader::readAccountStyleSheet(*sheet, read, true);
    amf::Value record = amf::Value::record();
    for (const QString &key : read.keys()) {
        const QString value = read.get(key).toString();
        // A second colour left out of the sheet stays present and empty.
        if (isColour(value) || (value.isEmpty() && key != u"chromeColor" && key != u"color" && key != u"menuBarLabelColor"))
            record.set(key, value);
    }
    app->o_skinSettings = record;
    app->settingsChanged();
    app->applySkin();
    emit sheetApplied();
}

} // namespace entry
