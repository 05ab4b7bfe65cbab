#pragma once
// Reads the tags of an FLV file: header ("FLV", version 1, flags, data
// offset), then tags (type, 24-bit size, timestamp with its extension byte,
// stream id, body, previous-tag size). Every size is checked against what is
// left before it is used; a truncated or broken file is an error naming the
// offset.
#include "base/Expected.h"
#include "rtmp/FlvTag.h"

#include <QByteArrayView>
#include <QList>

class FlvFile {
public:
    static base::Expected<QList<rtmp::FlvTag>> parse(QByteArrayView data);
    static base::Expected<QList<rtmp::FlvTag>> read(const QString &path);
};
