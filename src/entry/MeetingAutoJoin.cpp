/*
 * Shows the waiting text and, when a skin folder is set, dresses the splash and the application
 * from it. viewAdded() starts the background pieces and the style sheet fetch side by side; the
 * join does not wait on them here. A sheet that arrives goes through applySkinStyle(), which
 * filters its values and replaces the application's skin record. m_sheet names the one fetch whose
 * answer counts.
 */
#include "MeetingAutoJoin.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/MeetingBackground.h"
#include "shell/services/SkinLoader.h"
#include "shell/services/SkinStyleSheet.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "remoting/HttpGet.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace entry {

MeetingAutoJoin::MeetingAutoJoin() : ui::View(QString::fromLatin1(meetingApp_Tellarion_Android::kAutoJoinView))
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    lbl_Info = new QLabel(QStringLiteral("Joining the deposition, please wait..."), this);
    lbl_Info->setObjectName(QStringLiteral("lbl_Info"));
    lbl_Info->setAlignment(Qt::AlignCenter);
    col->addWidget(lbl_Info);
}

MeetingAutoJoin::~MeetingAutoJoin()
{
    // Ends the fetch while this object's members still exist; Qt would delete the child only after
    // they are gone.
    delete m_sheet.data();
}

bool MeetingAutoJoin::isColour(const QString &text)
{
    // "0x1A2B3C", "#1A2B3C" and "1715004" match; "red" and "#FFF" do not.
    static const QRegularExpression re(QStringLiteral("^(?:(?:0x|#)[0-9A-Fa-f]{6}|[0-9]{1,8})$"));
    return re.match(text).hasMatch();
}

void MeetingAutoJoin::viewAdded()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app || app->s_skinPath.isEmpty())
        return;
    const QString folder = HostMap::shared().mapAddress(app->s_skinPath);
    m_background = new MeetingBackground(this);
    m_background->lower();
    m_background->show();
    // The extension is asked for through the function, not fixed when the load starts.
    m_background->load(folder, [app](const QString &) { return app->skinLoader()->pieceExtension(); });
    delete m_sheet.data();
    auto *sheet = new remoting::HttpGet(this);
    m_sheet = sheet;
    connect(sheet, &remoting::HttpGet::finished, this, [this, sheet] {
        // Deleted later, because this code runs inside the reader's own signal.
        sheet->deleteLater();
        // An answer from a reader that is no longer the current one is dropped.
        if (sheet != m_sheet)
            return;
        m_sheet = nullptr;
        if (sheet->ok())
            applySkinStyle(sheet->body());
    });
    remoting::HttpGet::Limits limits;
    limits.maxBodyBytes = kMaxSheetBytes;
    limits.timeoutMs = kSheetTimeoutMs;
    sheet->start(QUrl(folder + QStringLiteral("customSkin.css")), limits);
}

void MeetingAutoJoin::viewRemoved()
{
    // The join went on or gave up: nothing of the splash is fetched after.
    delete m_sheet.data();
    delete m_background.data();
}

void MeetingAutoJoin::applySkinStyle(const QByteArray &text)
{
    auto *app = meetingApp_Tellarion_Android::instance();
    const auto sheet = shell::SkinStyleSheet::parse(QString::fromUtf8(text));
    // Without an application or a readable sheet the present skin record stays as it was.
    if (!app || !sheet.ok())
        return;
    amf::Value read = amf::Value::record();
    shell::SkinLoader::readAccountStyleSheet(*sheet, read, true);
    amf::Value record = amf::Value::record();
    for (const QString &key : read.keys()) {
        // For the three named keys an empty value is dropped; for other keys it is kept.
        const QString value = read.get(key).toString();
        // A second colour left out of the sheet stays present and empty.
        if (isColour(value) || (value.isEmpty() && key != u"chromeColor" && key != u"color" && key != u"menuBarLabelColor"))
            record.set(key, value);
    }
    // The whole record is replaced, not merged, and must be in place before the two calls below
    // announce and apply it.
    app->o_skinSettings = record;
    app->settingsChanged();
    app->applySkin();
    emit sheetApplied();
}

} // namespace entry
