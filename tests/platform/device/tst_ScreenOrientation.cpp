/*
 * Checks that a window keeps the shape its aspect setting asks for when it is resized afterwards.
 * Each row starts from a shown 1280 x 800 window, sets the aspect, resizes the window as a user
 * would, and then compares the final size, the orientations reported on the way and the
 * orientation at the end.
 */
#include "device/ScreenOrientation.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using dev::ScreenOrientation;

class tst_ScreenOrientation : public QObject {
    Q_OBJECT
private slots:
    void holdsTheShape_data();
    void holdsTheShape();
};

void tst_ScreenOrientation::holdsTheShape_data()
{
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QSize>("userSize"); // what the user then drags the window to
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QStringList>("changes");
    QTest::addRow("portrait turns a landscape window") << "portrait" << QSize(800, 1280) << QSize(800, 1280)
                                                       << QStringList{"portrait"};
    // 600 x 900 is taller than wide, so its sides are swapped to 900 x 600. The window ends
    // landscape as it began, and no change may be reported.
    QTest::addRow("landscape turns a portrait drag back") << "landscape" << QSize(600, 900) << QSize(900, 600)
                                                          << QStringList{};
    QTest::addRow("any follows the user") << "any" << QSize(600, 900) << QSize(600, 900) << QStringList{"portrait"};
    QTest::addRow("an unknown text is any") << "sideways" << QSize(600, 900) << QSize(600, 900)
                                            << QStringList{"portrait"};
}

void tst_ScreenOrientation::holdsTheShape()
{
    QFETCH(QString, aspect);
    QFETCH(QSize, userSize);
    QFETCH(QSize, expected);
    QFETCH(QStringList, changes);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    ScreenOrientation orientation(&window);
    // Attached before the aspect is set, so that a change reported by setAspectRatio itself is
    // caught too.
    QSignalSpy changed(&orientation, &ScreenOrientation::orientationChanged);
    orientation.setAspectRatio(aspect);
    window.resize(userSize);
    QCOMPARE(window.size(), expected);
    QStringList seen;
    for (const auto &args : changed)
        seen << args[0].toString();
    // Only which orientations were reported, in order of first appearance, is compared, not how
    // often.
    seen.removeDuplicates();
    QCOMPARE(seen, changes);
    QCOMPARE(orientation.orientation(), expected.height() > expected.width() ? "portrait" : "landscape");
}

QTEST_MAIN(tst_ScreenOrientation)
#include "tst_ScreenOrientation.moc"
