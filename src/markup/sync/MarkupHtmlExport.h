#pragma once
// The marked-up exhibit document: one self-contained HTML text that draws the
// exhibit's pages with their images and their markup, built from page
// records and shape property objects alone (no canvas, no I/O).
//
// Canvas mode: a script draws each page on a 2D canvas once the document has
// loaded (the page image first, the markup over it), and the text boxes of
// each page lie in an absolutely placed SVG overlay over that page's canvas.
// Opened with the query "page=<n>" the document draws page n alone.
// SVG mode: one svg element per page, the image first, then the shapes.
//
// Every number written is finite; page image addresses arrive already checked
// and are escaped for their place, as the shapes escape their own texts.
#include "SharedPageData.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace markup {

struct ExportPage {
    // The page's number inside the document (its canvas and overlay ids).
    int number = 1;
    SharedPageData record;
    // The checked address of the page image; empty leaves the image out
    // (the page keeps the size its record gives).
    QString imageAddress;
    // The shapes' property objects in stacking order (the bottom-most first).
    QList<QVariantMap> shapes;
};

class MarkupHtmlExport {
public:
    // `shown`: the record of the page on screen, which supplies the script's
    // page variables and the canvas size of pages without an image.
    // Built page by page, so that a page's shapes need not be held once its
    // text is written: construct, add each page in order, finish.
    MarkupHtmlExport(bool canvasMode, bool wholeDocument, const SharedPageData &shown = {}, int maxPage = 0);
    void addPage(const ExportPage &page);
    QString finish();

private:
    // One page's script block (appended to the document) and svg element.
    void canvasPageBlock(const ExportPage &page, double width, double height);
    static QString svgPage(const ExportPage &page);

    bool m_canvas;
    bool m_whole;
    SharedPageData m_shown;
    QString m_out;
    QString m_overlays;
    double m_top = 0;
};

} // namespace markup
