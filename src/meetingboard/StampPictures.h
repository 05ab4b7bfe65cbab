#pragma once
// The sixteen stamp pictures of the board, drawn for this app as simple
// vector pictures in a 100 by 100 box. Their order is fixed: a stamp's
// "type" on the wire is the index of its picture.
#include "Graphics.h"

namespace meetingboard {

class StampPictures {
public:
    static constexpr int kCount = 16;
    static constexpr double kSize = 100;
    // The picture of index 0..15, or null for any other index.
    static const Graphics *picture(int index);
    // Its name (for the bar's tooltips), or empty.
    static QString name(int index);
};

} // namespace meetingboard
