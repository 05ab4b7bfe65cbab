#pragma once
// Shows an account's licence text, which is HTML from the server, without
// letting it reach anything: no resource is loaded (no remote or local
// picture, style sheet or file; the text is shown as it stands), nothing in
// it runs, and a link opens only after a click, only when it is an https
// address, and only in the desktop's browser. Links are underlined in the
// form's link colour and lose the underline while pointed at.
//
// Before any layout the text is measured: one past kMaxBytes, with elements
// nested past kMaxDepth (the document's layout recurses per level) or tables
// nested past kMaxTableDepth (their layout doubles in time per level),
// is not laid out and "The licence could not be shown." stands instead. The
// measure is one pass over the text, never a recursion on its depth.
#include <QTextBrowser>
#include <QUrl>

namespace entry {

class LicenceBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr const char *kLinkColour = "#016eb3";

    explicit LicenceBrowser(QWidget *parent = nullptr);

    static constexpr qsizetype kMaxBytes = 512 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxTableDepth = 4;
    static constexpr const char *kRefusedText = "The licence could not be shown.";

    void setLicence(const QString &html);
    // Empty when `html` may be laid out, else why not.
    static QString refusal(QStringView html);
    bool refused() const { return m_refusedText; }
    // Whether a clicked link may be opened.
    static bool mayOpen(const QUrl &url);
    // The link under the pointer, "" when none.
    QString pointedLink() const { return m_pointed; }
    int resourcesRefused() const { return m_refused; }

    // Every resource the text names is refused with an empty answer (an
    // empty answer rather than none: with none the document would read
    // local files itself).
    QVariant loadResource(int type, const QUrl &name) override;

signals:
    // A link was clicked and handed to the desktop's browser (or refused).
    void linkOpened(const QUrl &url, bool opened);

private:
    void linkClicked(const QUrl &url);
    void pointAt(const QUrl &url);
    void setUnderline(const QString &href, bool underline);

    QString m_pointed;
    int m_refused = 0;
    bool m_refusedText = false;
};

} // namespace entry
