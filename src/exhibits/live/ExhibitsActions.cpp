// The controller's actions on the live exhibit panel: Stop, Stamp, Submit.
#include "Exhibits.h"

#include "exhibits/ExhibitFileTransfer.h"
#include "exhibits/ExhibitPopups.h"
#include "exhibits/ExhibitRecord.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/services/DateUtils.h"
#include "transcript/depo/MeetingView.h"
#include "ui/ViewNavigator.h"

#include <QDate>
#include <QLabel>

namespace {
meetingApp_Tellarion_Android *app() { return meetingApp_Tellarion_Android::instance(); }

// No endpoint or no current record counts as not in control. The record is read afresh on each
// call, so a change of controller takes effect at the next action.
bool controls(FMSEndpoint *ep) { return ep && ep->exhibit() && ep->exhibitObject()[u"isController"].toBool(); }

// Only strings and numbers give a valid QVariant. Anything else gives an invalid one, which
// stampSettings takes as a missing value.
QVariant plain(const amf::Value &v)
{
    if (v.isString())
        return v.toString();
    if (v.isNumber())
        return v.toDouble();
    return {};
}
} // namespace

QVariantMap Exhibits::stampSettings(const amf::Value &stored, const QString &title, const QString &witness, const QDate &today)
{
    QVariantMap s{{"borderThickness", 4},     {"fontFamily", "Verdana"}, {"fontColor", 0u},
                  {"borderColor", 0u},        {"fillColor", 0xAEDFEEu},  {"borderAlpha", 100.0},
                  {"fillAlpha", 100.0},       {"exhibitHeading", "Defendant"}, {"exhibitInitials", ""}};
    // The stored record is used only when it holds the nine values.
    bool whole = stored.isRecord();
    // One value that is absent, or neither string nor number, rejects the whole record, so stored
    // values and defaults are never mixed. An empty string still counts as present.
    for (const QString &key : kStampKeys)
        whole = whole && plain(stored[key]).isValid();
    if (whole) {
        for (const QString &key : kStampKeys) {
            const amf::Value &v = stored[key];
            if (key == QLatin1String("borderThickness"))
                s.insert(key, int(v.toDouble()));
            else if (key.endsWith(QLatin1String("Color")))
                s.insert(key, uint(qBound(0.0, v.toDouble(), double(0xFFFFFF))));
            else if (key.endsWith(QLatin1String("Alpha")))
                s.insert(key, qBound(0.0, v.toDouble(), 100.0));
            else
                s.insert(key, v.toString());
        }
    }
    // These four keys are not in kStampKeys, so settingsChanged never saves them and they are set
    // here on every call, whichever source the nine values came from.
    s.insert(QStringLiteral("className"), STAMP_TOOL);
    s.insert(QStringLiteral("exhibitName"), title);
    s.insert(QStringLiteral("exhibitWitness"), witness);
    // Noon keeps the day unchanged under any time shift of less than twelve hours.
    s.insert(QStringLiteral("exhibitDate"), shell::DateUtils::formatDate(QDateTime(today, QTime(12, 0))));
    return s;
}

QString Exhibits::renderFileName(const QString &title)
{
    // The case of the first seven letters does not matter: "EXHIBIT 4" stays as it is, "Contract"
    // becomes "Exhibit-Contract", and an empty title gives "Exhibit-".
    if (title.left(7).toLower() == QLatin1String("exhibit"))
        return title;
    return QStringLiteral("Exhibit-") + title;
}

QString Exhibits::renderExtension(const QString &fileName)
{
    // The last dot decides: "a.b.pdf" gives "pdf", a trailing dot gives an empty string, and a
    // name without a dot comes back whole.
    const int dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

void Exhibits::closeExhibitOptions()
{
    auto *a = app();
    auto *screen = a && a->navigator() ? qobject_cast<brevaxis::views::MeetingView *>(a->navigator()->activeView()) : nullptr;
    // The call is a toggle, so it must run only while the options are open; otherwise it would
    // open them.
    if (screen && screen->exhibitOptions())
        screen->toggleExhibitOptions();
}

void Exhibits::stopExhibit()
{
    FMSEndpoint *ep = endpoint();
    // Only the controller's call is sent, but the options close for everyone. Nothing is unloaded
    // here.
    if (controls(ep)) {
        amf::Value pair = amf::Value::record();
        pair.set(QStringLiteral("label"), amf::Value(QStringLiteral("Exhibit")));
        pair.set(QStringLiteral("data"), amf::Value(QStringLiteral("End Exhibit")));
        ep->callFMServer(QStringLiteral("sendUpdateMeetingState"), std::nullopt, {amf::Value::list({pair})});
    }
    closeExhibitOptions();
}

void Exhibits::stampExhibit()
{
    FMSEndpoint *ep = endpoint();
    if (controls(ep) && m_canvas) {
        auto *a = app();
        // Without an application the value is not a record, and stampSettings falls back to the
        // defaults.
        const amf::Value stored = a ? a->o_userSettings[u"stampSettings"] : amf::Value();
        const QVariantMap settings = stampSettings(stored, ep->exhibitObject()[u"title"].toString(), ep->witness, QDate::currentDate());
        // The tool-ready handlers run inside setTool, so scroll mode has already ended when the
        // settings are passed and the tool box is updated.
        m_canvas->setTool(STAMP_TOOL);
        m_canvas->updateToolSettings(STAMP_TOOL, settings);
        // The tool is read back from the canvas, so the box follows what the canvas really holds.
        // A second Stamp in a row expands the collapsed box, as handleToolChange then sees the
        // same tool again.
        handleToolChange(m_canvas->selectedTool());
    }
    closeExhibitOptions();
}

void Exhibits::submitExhibit()
{
    FMSEndpoint *ep = endpoint();
    if (!controls(ep) || !m_data) {
        closeExhibitOptions();
        return;
    }
    // A transfer object that is already set is kept; the shared instance only fills the gap.
    if (!o_ExhibitTransfer)
        o_ExhibitTransfer = &ExhibitFileTransfer::getInstance();
    ExhibitFileTransfer &t = *o_ExhibitTransfer;
    // The flag keeps a later Submit from adding the four handlers again, which would report each
    // outcome more than once.
    if (!m_transferHeard) {
        m_transferHeard = true;
        t.addEventListener(ExhibitFileTransfer::FILE_RENDER_SUCCESS, this, [this](const FileTransferEvent &) {
            submitOutcome(QStringLiteral("The exhibit was submitted."), false);
        });
        t.addEventListener(ExhibitFileTransfer::FILE_RENDER_ERROR, this, [this](const FileTransferEvent &) {
            // The reason is cut to 200 characters, and a blank one leaves just the first sentence.
            const QString why = o_ExhibitTransfer ? o_ExhibitTransfer->errorMessage().trimmed() : QString();
            submitOutcome(QStringLiteral("The exhibit could not be submitted.") + (why.isEmpty() ? QString() : u' ' + why.left(200)), true);
        });
        t.addEventListener(ExhibitFileTransfer::FILE_RENDER_IN_PROGRESS, this, [this](const FileTransferEvent &) {
            submitOutcome(QStringLiteral("The exhibit is still being submitted."), true);
        });
        t.addEventListener(ExhibitFileTransfer::FILE_DOMAIN_MISSING, this, [this](const FileTransferEvent &) {
            submitOutcome(QStringLiteral("The exhibit could not be submitted: no account domain is set."), true);
        });
    }
    // The deposition's own domain and key, on every Submit.
    t.setFileProtocol(QStringLiteral("https"));
    auto *a = app();
    QString domain = ep->domainName;
    // The endpoint's domain wins; the user's setting is read only when that one is empty.
    if (domain.isEmpty() && a)
        domain = a->o_userSettings[u"domain"].toString();
    t.setFileDomain(domain);
    t.setDskey(ep->dsKey);

    const amf::Value record = ep->exhibitObject();
    const amf::Value file = record[u"fileDetails"];
    const QString title = record[u"title"].toString();
    const amf::Value id = file[u"XF_ID"];
    // Going through qint64 prints a numeric id in full: 1234567 stays "1234567", where the default
    // formatting of a double gives "1.23457e+06". An id that is neither number nor string becomes
    // "0".
    const QString xfid = id.isNumber() ? QString::number(qint64(id.toDouble())) : id.isString() ? id.toString() : QStringLiteral("0");
    // The outcome comes back through the handlers above, so they must be in place before this
    // call. The extension is taken from the file's own name, not from the title.
    t.renderFile(m_data->getHTMLOutput(), QString::number(ep->meetingID), xfid, renderFileName(title),
                 renderExtension(ExhibitRecord::fileName(file)));
    closeExhibitOptions();
}

void Exhibits::submitOutcome(const QString &message, bool error)
{
    m_submitMessage = message;
    ExhibitPopups::show(error, message);
}
