#pragma once
// The eight pages of the local realtime screen's tutorial, drawn by the app
// itself (no picture files ship with it): each page is a numbered heading and
// one step of connecting to a court reporter's stream host, at the size the
// tutorial expects.
#include <QImage>
#include <QSize>

class TutorialPictures {
public:
    static constexpr int kPages = 8;
    static constexpr QSize kSize{2434, 1266};

    // Page 1 to 8 in reading order; a null image for any other number.
    static QImage page(int number);
};
