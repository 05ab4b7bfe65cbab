#pragma once
// A transcript control that ignores every call: for measuring and fuzzing
// the decoder on its own.
#include "realtime/StenoListener.h"

class QuietListener : public StenoListener {
public:
    void latestInfo(const QString &, int, int, int) override {}
    void lineAdd(const LineObject &) override {}
    void lineRmv() override {}
    void updateLineData(const QString &) override {}
    void historyLineData(const QList<LineObject> &) override {}
    void globalReplace(const QString &, const QString &) override {}
    void sectionalReplace(int, int, const QList<LineObject> &) override {}
};
