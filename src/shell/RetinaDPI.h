#pragma once
// A density classifier for tablets: a device whose operating-system name
// contains "iPad" and whose screen is more than 2000 pixels high or wide
// counts as 320 dpi; every other device keeps the toolkit's classification.
// The application does not install it; it is kept for a build that runs on
// such tablets.
#include <QSize>
#include <QString>

class RetinaDPI {
public:
    static constexpr int kRetinaDpi = 320;
    static int classify(const QString &osName, QSize screenPixels, int toolkitDpi);
};
