// A process that keeps changing the saved-exhibit index until it is killed:
// entries made and deleted in turn, each change announced once it landed.
//   exhibit_index_child ROOT
#include "exhibits/SavedFiles.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: exhibit_index_child ROOT\n", stderr);
        return 2;
    }
    SavedFiles store{storage::Storage(QString::fromLocal8Bit(argv[1]))};
    store.setErrorPresenter([](const QString &) {});
    for (int n = 0;; ++n) {
        // A long title makes each write take a while.
        const QString title = QStringLiteral("gen %1 ").arg(n) + QString(20000, u'x');
        const QString id = store.createMultiPartFile(title, 2, {QStringLiteral("ExhibitFiles/%1_1.png").arg(n), QStringLiteral("ExhibitFiles/%1_2.png").arg(n)},
                                                     n, amf::Value::record({{"XF_ID", n}}));
        if (id == SavedFiles::ERROR_ID || (n % 2 == 1 && !store.deleteFileReference(id))) {
            std::puts("failed");
            return 1;
        }
        std::printf("landed %d\n", n);
        std::fflush(stdout);
    }
}
