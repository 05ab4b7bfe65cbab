#pragma once
// The outcome of reading one stored object: loaded, missing, or present but
// undecodable (in which case the file has been moved aside and is named here).
#include "amf/AmfValue.h"

#include <QString>

namespace storage {

struct ObjectRead {
    enum class State { Loaded, Missing, Corrupt, Failed };

    State state = State::Missing;
    amf::Value value;       // the object when Loaded
    QString error;          // what went wrong when Corrupt or Failed
    QString corruptCopy;    // where a Corrupt file was moved (absolute path)

    bool ok() const { return state == State::Loaded; }
};

} // namespace storage
