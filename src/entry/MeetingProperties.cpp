/*
 * Lists the property names of the request and reads flags that may come as number, text or bool.
 * readsAsZero() and equalsOne() are not opposites: 2, "yes" and a missing field give false in
 * both, so a caller has to pick the one whose doubtful case suits it.
 */
#include "MeetingProperties.h"

namespace entry {

const QStringList &MeetingProperties::propList()
{
    static const QStringList names{
        QStringLiteral("Meet_Name"),          QStringLiteral("Meet_EnableJoin"),       QStringLiteral("Meet_MSDomain"),
        QStringLiteral("Meet_MSApplication"), QStringLiteral("EdgeMSDomain"),          QStringLiteral("Meet_MSDefaultProtocol"),
        QStringLiteral("Meet_MSDefaultPort"), QStringLiteral("Meet_DefaultUserPerms"), QStringLiteral("Meet_NoiseCancelCtrl"),
        QStringLiteral("Meet_DefaultVidLayout"), QStringLiteral("Meet_EnableChat"),    QStringLiteral("Meet_EnableUserList"),
        QStringLiteral("Meet_EnableDepo"),    QStringLiteral("Meet_RequireRegistration")};
    return names;
}

bool MeetingProperties::readsAsZero(const amf::Value &v)
{
    if (v.isNumber())
        return v.toDouble() == 0;
    // Texts are compared exactly: "0.0" does not read as zero, though the number 0.0 does.
    if (v.isString())
        return v.toString().isEmpty() || v.toString() == u"0";
    if (v.isBool())
        return !v.toBool();
    return false;
}

bool MeetingProperties::equalsOne(const amf::Value &v)
{
    if (v.isNumber())
        return v.toDouble() == 1;
    if (v.isString())
        return v.toString() == u"1";
    if (v.isBool())
        return v.toBool();
    return false;
}

bool MeetingProperties::grants(const amf::Value &rights, const QString &right)
{
    if (rights.isUndefined() || rights.isNull())
        return false;
    // Whole items are compared, with case: "chat, video" grants "video" but not "vid".
    for (const QString &item : rights.toString().split(u','))
        if (item.trimmed() == right)
            return true;
    return false;
}

} // namespace entry
