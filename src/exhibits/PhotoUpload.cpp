/*
 * Builds the name for a photo to upload and reads the service's answers, with no state kept
 * between calls.
 */
#include "PhotoUpload.h"

#include <QRegularExpression>

namespace PhotoUpload {

QString fileName(const QDateTime &when, int counter)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The date part has no padding: 5 March 2024, 9:07:02 with counter 10012 gives
    // IMG202435972_0012.jpg.
    return QStringLiteral("IMG%1%2%3%4%5%6_%7.jpg")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(counter % 10000, 4, 10, QLatin1Char('0'));
}

QString fileId(const QString &answer)
{
    // "ok:123:x done" gives 123, while "ok:12a" gives an empty string.
    const QString word = answer.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    const qsizetype colon = word.indexOf(u':');
    if (colon < 0)
        return {};
    const QString id = word.mid(colon + 1).section(u':', 0, 0);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(id).hasMatch() ? id : QString();
}

bool added(const QString &answerText, bool isBool, bool boolValue, bool isNumber, double number)
{
    // The type flags decide before the text, so answerText counts only when neither is set; "Error
    // 5" is then a refusal, "ok" a success.
    if (isBool)
        return boolValue;
    if (isNumber)
        return number > 0;
    const QString t = answerText.trimmed().toLower();
    return !t.isEmpty() && t != u"0" && t != u"false" && !t.startsWith(QLatin1String("error"));
}

} // namespace PhotoUpload
