#pragma once
// A file size as the file-storage client labels it: below 1,048,576 bytes in
// KB (bytes / 1024), from there on in MB (bytes / 1,048,576), written with a
// number of significant digits the way ECMAScript's toPrecision writes
// numbers: 512 bytes "0.50 KB", 1,000,000 bytes "9.8e+2 KB", 0 "0.0 KB".
#include <QString>

class FileSizeLabel {
public:
    static QString label(qint64 bytes, int precision = 2);
    // `value` with `precision` (1 to 21) significant digits, toPrecision's form.
    static QString withPrecision(double value, int precision);
};
