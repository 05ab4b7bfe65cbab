#pragma once
// What the skin loader needs of the application object: the skin colour
// record, a way to apply it, and a place for the new background.
#include "amf/AmfValue.h"

class MeetingBackground;

namespace shell {

class SkinHost {
public:
    virtual ~SkinHost() = default;
    // The record "o_skinSettings"; the loader writes its keys in place.
    virtual amf::Value &skinSettings() = 0;
    // Colours the action bar from the record (SkinLoader::applySkin).
    virtual void applySkin() = 0;
    // The new background (may be null). The host owns it from now on and
    // drops the one it held.
    virtual void setBackground(MeetingBackground *background) = 0;
};

} // namespace shell
