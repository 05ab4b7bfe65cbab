#pragma once
// The pure rules of the exhibit browser's photo upload: the temporary file
// name and the file id in the service's answer.
#include <QDateTime>
#include <QString>

namespace PhotoUpload {
// "IMG", the local year, month, day, hours, minutes and seconds as plain
// numbers, then "_" and the run's photo counter zero-padded to four digits
// (two photos of one second never share a name), then ".jpg".
QString fileName(const QDateTime &when, int counter);
// The id in the first word of the answer: after its first ":" and before a
// second one; only digits count ("" otherwise).
QString fileId(const QString &answer);
// Whether "addFilesToDepo" answered that the file was added.
bool added(const QString &answerText, bool isBool, bool boolValue, bool isNumber, double number);
}
