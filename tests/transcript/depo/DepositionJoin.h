#pragma once
// Joins the application's deposition endpoint as Dana Defense (host, with
// the transcript, export, recording and video rights) to "depo" on the media
// server the rtmp remap points at; the caller waits for it to go live and
// deletes it.
#include "../../shell/ShellFixture.h"
#include "session/FMSEndpoint.h"

inline FMSEndpoint *joinDeposition(ShellFixture &f)
{
    auto *ep = new FMSEndpoint(f.app.get(),
                               amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                                   {"Meet_MSDefaultPort", "1935"},
                                                   {"Meet_MSDomain", "ms.example.net"},
                                                   {"Meet_MSApplication", "depo"}}),
                               f.app.get());
    ep->meetingType = QStringLiteral("Deposition");
    ep->userName = QStringLiteral("Dana Defense");
    ep->meetingName = QStringLiteral("Smith v. Jones");
    ep->canReceiveSteno = true;
    ep->canExportSteno = true;
    ep->canRecord = true;
    ep->canReceiveVideo = true;
    f.app->o_MediaServer = ep;
    ep->connect();
    return ep;
}
