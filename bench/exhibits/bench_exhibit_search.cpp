// The exhibit browser's search over 10,000 files in each list: one key press
// re-filters the three lists and refills the row list shown. Each iteration
// types the next key of "exhibit 4711" (and clears the field after the last),
// so the terms run from long lists to short ones. The target is 50 ms a key.
#include "exhibits/ExhibitBrowser.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {
constexpr int kFiles = 10000;

amf::Value files(const QString &prefix)
{
    QList<amf::Value> out;
    out.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i)
        out << amf::Value::record({{"XF_ID", double(i + 1)},
                                   {"XFUser_Filename", QStringLiteral("%1 exhibit %2 <b>page</b>.pdf").arg(prefix).arg(i)},
                                   {"Invite_Name", QStringLiteral("Witness %1").arg(i % 97)},
                                   {"DCG_Name", QStringLiteral("Group %1").arg(i % 7)},
                                   {"DCG_ID", double(i % 7)},
                                   {"taglist", amf::Value::list({amf::Value::record({{"Tag_Name", QStringLiteral("tag %1").arg(i % 13)}})})}});
    return amf::Value::list(out);
}

void BM_SearchKeyPress(benchmark::State &state)
{
    ExhibitBrowser browser;
    browser.a_SharedFiles.setSource(files(QStringLiteral("Shared")));
    browser.a_SubmittedFiles.setSource(files(QStringLiteral("Submitted")));
    browser.a_UserFiles.setSource(files(QStringLiteral("Mine")));
    browser.setFileView(ExhibitBrowser::SHARED);
    const QString typed = QStringLiteral("exhibit 4711");
    int at = 0;
    for (auto _ : state) {
        browser.txt_Keyword->setText(at < typed.size() ? typed.left(at + 1) : QString());
        benchmark::DoNotOptimize(browser.Files_li->count());
        at = (at + 1) % (typed.size() + 1);
    }
    state.counters["rows"] = double(browser.Files_li->count());
}
BENCHMARK(BM_SearchKeyPress)->Unit(benchmark::kMillisecond)->Iterations(26);
} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
