#pragma once
// Something that produces FLV tags for a published stream: a microphone or
// camera encoder, an FLV file reader. A stream subscribes to `tag` while the
// source is attached to it.
#include "FlvTag.h"

#include <QObject>

namespace rtmp {

class TagSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void tag(const rtmp::FlvTag &tag);
};

} // namespace rtmp
