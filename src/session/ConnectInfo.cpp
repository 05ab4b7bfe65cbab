/*
 * Turns the endpoint's current field values into the AMF record that goes out as the argument of a
 * connect. build writes the user, address and runtime facts and nests the result of permissions
 * inside them. Neither function keeps state, so a record reflects the path and rights passed in at
 * that moment. The meeting type decides which keys are present at all, not just their values.
 */
#include "session/ConnectInfo.h"

namespace session {

amf::Value ConnectInfo::permissions(const EndpointFields &f)
{
    // The common part writes 12 keys. A standard meeting adds 5 and the 2 receive rights, 19 in
    // all; a deposition adds those 2 and 4 of its own, 18 in all. Another meeting type sends the
    // 12 alone.
    const bool depo = f.isDeposition();
    const bool standard = f.isStandard();
    amf::Value p = amf::Value::record();
    p.set(QStringLiteral("Host"), f.canHost);
    p.set(QStringLiteral("hasVideo"), f.hasVideo);
    p.set(QStringLiteral("hasMic"), f.hasMic);
    p.set(QStringLiteral("Chat"), f.canChat);
    p.set(QStringLiteral("PrivateChat"), depo);
    p.set(QStringLiteral("VidLayout"), f.canVidLayout);
    p.set(QStringLiteral("Surveys"), f.canSurveys);
    p.set(QStringLiteral("EmailInvite"), f.canHost);
    p.set(QStringLiteral("VidOptions"), f.canVidOptions);
    p.set(QStringLiteral("DownloadFile"), f.canDownload);
    p.set(QStringLiteral("UploadFile"), false);
    p.set(QStringLiteral("Record"), f.canRecord);
    if (standard) {
        p.set(QStringLiteral("Noteboard"), f.canNoteboard);
        p.set(QStringLiteral("VTL"), f.canVTL);
        p.set(QStringLiteral("CompShare"), f.canCompShare);
        p.set(QStringLiteral("VidPlayer"), f.canVidPlayer);
        p.set(QStringLiteral("Whiteboard"), f.canWhiteboard);
    }
    if (standard || depo) {
        p.set(QStringLiteral("ReceiveAudio"), f.canReceiveAudio);
        p.set(QStringLiteral("ReceiveVideo"), f.canReceiveVideo);
    }
    if (depo) {
        // This field is an ObservableFlag, unlike the plain bools around it, hence the explicit
        // conversion.
        p.set(QStringLiteral("ReceiveSteno"), bool(f.canReceiveSteno));
        p.set(QStringLiteral("ExportSteno"), f.canExportSteno);
        p.set(QStringLiteral("CanExhibit"), f.canExhibit);
        p.set(QStringLiteral("CanDownloadSubmitted"), f.canDownloadSubmitted);
    }
    return p;
}

amf::Value ConnectInfo::build(const EndpointFields &f, const ConnectionPath &path, const RuntimeFacts &facts)
{
    amf::Value c = amf::Value::record();
    c.set(QStringLiteral("UserName"), f.userName);
    c.set(QStringLiteral("IsHost"), f.canHost);
    c.set(QStringLiteral("MeetID"), f.meetingID);
    c.set(QStringLiteral("phpsession"), f.userPHPSessionID);
    // Holds the edge domain when the path goes through an edge, otherwise the media server's own
    // domain.
    c.set(QStringLiteral("edge"), path.domain);
    c.set(QStringLiteral("ConnType"), path.protocol);
    c.set(QStringLiteral("ConnPort"), path.port);
    c.set(QStringLiteral("Permissions"), permissions(f));
    c.set(QStringLiteral("ClientType"), QStringLiteral("APP"));
    c.set(QStringLiteral("ClientVersion"), f.clientVersion);
    c.set(QStringLiteral("Browser"), facts.appName + u' ' + facts.appVersion);
    c.set(QStringLiteral("OS"), facts.osDescription);
    c.set(QStringLiteral("FPVersion"), facts.runtimeName + u' ' + facts.runtimeVersion);
    if (f.isDeposition()) {
        c.set(QStringLiteral("canReceiveHelp"), true);
        if (!f.noChatGroup)
            c.set(QStringLiteral("chatGroupID"), f.chatGroupID);
        c.set(QStringLiteral("dsKey"), f.dsKey);
    } else if (f.isStandard()) {
        c.set(QStringLiteral("password"), f.userPassword);
    }
    return c;
}

} // namespace session
