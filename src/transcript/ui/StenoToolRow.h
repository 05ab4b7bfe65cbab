#pragma once
// The row of tools above a transcript list: auto scroll (with its notice),
// keyword search and highlight report toggles (their panels come with the
// keyword index), save and export, the font group (slider and automatic
// size), the stamp format picker, and the two full-screen buttons. While the
// font group or the picker is open the other tools are hidden.
#include <QWidget>
#include <functional>

class HorizontalFormattingList;
class QCheckBox;
class QSlider;
class QToolButton;
class StenoNotice;
class StenoText;

class StenoToolRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinFont = 8;
    static constexpr int kMaxFont = 96;

    explicit StenoToolRow(StenoText *list, QWidget *parent = nullptr);

    QToolButton *lScroll_btn;
    QToolButton *keySearch_btn;
    QToolButton *report_btn;
    QToolButton *save_btn;
    QToolButton *toggleFontSlider_tb;
    QWidget *fontSlider_hb;
    QSlider *fontSize_hs;
    QCheckBox *autoFontSize_chk;
    HorizontalFormattingList *hfl_Format;
    QToolButton *fullScreen_btn;
    QToolButton *fullScreenRestore_btn;

    bool autoScroll() const;
    // Turns auto scroll on or off as the toggle does (with the notice).
    void setAutoScroll(bool on);
    void showSaveNotice();
    StenoNotice *scrollNotice() const { return m_scrollNotice; }
    StenoNotice *saveNotice() const { return m_saveNotice; }

    // Whether the save button is offered (the user's right to save and
    // export, on the deposition pane); true unless an owner says otherwise.
    void setSaveOffered(bool on);
    bool saveOffered() const { return m_saveOffered; }

    // Which full-screen button shows.
    void setFullScreenShown(bool fullScreen);
    bool showsAllTools() const { return m_showAll; }

    // What the save and full-screen buttons lead to (the owner screen).
    std::function<void()> onSave;
    std::function<void()> onFullscreen;

    void toggleFontGroup();

private:
    void showAllTools(bool on);
    void formatChanged(const QString &format);

    StenoText *m_list;
    StenoNotice *m_scrollNotice;
    StenoNotice *m_saveNotice;
    QList<QWidget *> m_others;
    bool m_showAll = true;
    bool m_fullScreen = false;
    bool m_saveOffered = true;
};
