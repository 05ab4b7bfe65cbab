/*
 * Writes marked-up pages as one HTML string, either as an svg element per page or as a canvas per
 * page drawn by a script. The constructor writes the opening, addPage is called for each page in
 * display order, and finish closes the document and moves the text out, so it comes last and only
 * once. In canvas mode the text shapes are kept out of the script and collected in m_overlays as
 * svg elements, which follow the script in the body. m_top adds up the canvas heights, so that
 * each overlay lies over its own canvas.
 */
#include "MarkupHtmlExport.h"

#include "ExportText.h"
#include "Whiteboard.h"

#include <cmath>

namespace markup {

namespace {

using ExportText::number;

const QString kText = QStringLiteral("text");

// A size as the document may use it: finite and not negative.
double size(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
// A negative angle is kept; infinity and NaN become 0, because neither can be written as a number
// in the page.
double rotation(double v) { return std::isfinite(v) ? v : 0; }

bool isText(const QVariantMap &shape) { return shape.value(QStringLiteral("className")).toString() == kText; }

bool hasText(const ExportPage &page)
{
    for (const QVariantMap &s : page.shapes)
        if (isText(s))
            return true;
    return false;
}

// The canvas of a page: its own rotated size when it has an image, else the
// size of the page on screen.
std::pair<double, double> canvasSize(const ExportPage &page, const SharedPageData &shown)
{
    const SharedPageData &r = page.record.hasBackgroundImage() ? page.record : shown;
    // With no image on the page or on screen there is no size to take, so the canvas is 0 by 0.
    if (!r.hasBackgroundImage())
        return {0, 0};
    return {size(r.backgroundWidthRotated()), size(r.backgroundHeightRotated())};
}

// Canvases are blocks stacked without body margins, and overlays are placed absolutely; the
// offsets computed in addPage depend on both. The script element is left open here and closed by
// finish.
const char kHeadStyle[] = "<head><style type=\"text/css\">body { margin: 0; padding: 0; } .canvasCnt { display: block; } "
                          ".svgText { margin: 0; padding: 0; position: absolute; left: 0px;}</style>"
                          "<meta charset=\"utf-8\"/><script type=\"application/javascript\">\n";

// whichPage reads the page number from the address: with maxPage 5, "?page=3" gives 3 and
// "?page=9" gives 5, while 0 means all pages. When a single page is shown its canvas stands at the
// top, so manageText moves that page's overlay to 0 and hides the others.
const char kFunctions[] =
    "function whichPage() {\n"
    "var result = 0;\n"
    "if (maxPage == 0) return 0;\n"
    "var parts = document.location.search.substring(1).split(\"&\");\n"
    "for (var i = 0; i < parts.length; i++) {\n"
    "var pair = parts[i].split(\"=\");\n"
    "if (pair[0] == \"page\") result = parseInt(pair[1], 10);\n"
    "}\n"
    "if (result > maxPage) result = maxPage;\n"
    "return result;\n"
    "}\n"
    "function manageText(n) {\n"
    "var overlay = document.getElementById(\"canvas\" + n + \"svg\");\n"
    "if (overlay && showPg > 0) {\n"
    "if (showPg == n) overlay.style.top = \"0px\"; else overlay.style.display = \"none\";\n"
    "}\n"
    "}\n";

} // namespace

// Writes one page's part of the drawWhiteboard function, which the constructor opened. The names
// carry the page number (page2, ct2, img2), because all pages share the scope of that function.
void MarkupHtmlExport::canvasPageBlock(const ExportPage &page, double width, double height)
{
    const QString n = QString::number(page.number);
    const QString canvas = QStringLiteral("page") + n;
    const QString ct = QStringLiteral("ct") + n;
    const QString img = QStringLiteral("img") + n;
    QString &out = m_out;
    out += QStringLiteral("if (showPg < 1 || showPg == %1) {\n").arg(n);
    out += QStringLiteral("var %1 = document.createElement(\"canvas\");\n").arg(canvas);
    out += QStringLiteral("%1.id = \"canvas%2\";\n%1.className = \"canvasCnt\";\n").arg(canvas, n);
    out += QStringLiteral("%1.width = %2;\n%1.height = %3;\n").arg(canvas, number(width), number(height));
    out += QStringLiteral("document.body.appendChild(%1);\n").arg(canvas);
    out += QStringLiteral("var %1 = %2.getContext(\"2d\");\n").arg(ct, canvas);
    const bool image = !page.imageAddress.isEmpty();
    if (image) {
        const double w = size(page.record.backgroundWidth);
        const double h = size(page.record.backgroundHeight);
        out += QStringLiteral("var %1 = new Image();\n").arg(img);
        // The handler stays open until after the shapes. The image arrives later than the rest of
        // the script runs, and shapes drawn outside the handler would be covered by it.
        out += QStringLiteral("%1.onload = function() {\n").arg(img);
        out += QStringLiteral("%1.save();\n").arg(ct);
        // Moves the origin to the middle of the canvas, turns, and draws the unrotated image
        // centred on it. An 800 by 600 image on a 600 by 800 canvas uses translate(300, 400) and
        // is drawn from (-400, -300).
        out += QStringLiteral("%1.translate(%2, %3);\n").arg(ct, number(width / 2), number(height / 2));
        out += QStringLiteral("%1.rotate(%2 * toRadians);\n").arg(ct, number(rotation(page.record.backgroundRotation)));
        out += QStringLiteral("%1.drawImage(%2, %3, %4, %5, %6);\n")
                   .arg(ct, img, number(-w / 2), number(-h / 2), number(w), number(h));
        // Undoes the move and the turn, so that the shapes are drawn in plain canvas coordinates.
        out += QStringLiteral("%1.restore();\n").arg(ct);
    }
    out += QStringLiteral("%1.lineCap = \"round\";\n").arg(ct);
    for (const QVariantMap &shape : page.shapes) {
        // Text is left to the overlay that addPage writes for the same page.
        if (isText(shape))
            continue;
        const QString script = Whiteboard::getShapeCanvasScriptFromProps(shape, ct);
        if (!script.isEmpty()) {
            out += script;
            out += QLatin1Char('\n');
        }
    }
    if (image) {
        out += QStringLiteral("};\n");
        // The source is set after the handler is in place. Both values go into a single arg call,
        // so a "%20" in the address is not taken for a place marker.
        out += QStringLiteral("%1.src = '%2';\n").arg(img, ExportText::scriptString(page.imageAddress));
    }
    // manageText stands outside the page test, because it also has to hide the overlays of pages
    // that are not drawn.
    out += QStringLiteral("}\nmanageText(%1);\n").arg(n);
}

// Writes everything that comes before the first page. SVG mode needs only the opening tags, and
// none at all for a fragment. A canvas fragment still gets its head, and later its body, but
// neither the doctype nor the html tags.
MarkupHtmlExport::MarkupHtmlExport(bool canvasMode, bool wholeDocument, const SharedPageData &shown, int maxPage)
    : m_canvas(canvasMode), m_whole(wholeDocument), m_shown(shown)
{
    if (!m_canvas) {
        if (m_whole)
            m_out += QStringLiteral("<!DOCTYPE html><html><head><style type=\"text/css\">body { margin: 0; padding: 0; }"
                                    "</style></head><body>");
        return;
    }
    const bool shownImage = shown.hasBackgroundImage();
    if (m_whole)
        m_out += QStringLiteral("<!DOCTYPE html><html>");
    m_out += QLatin1String(kHeadStyle);
    m_out += QStringLiteral("var maxPage = %1;\n").arg(maxPage);
    m_out += QStringLiteral("var pgWidth = %1;\n").arg(number(shownImage ? size(shown.backgroundWidthRotated()) : 0));
    m_out += QStringLiteral("var pgHeight = %1;\n").arg(number(shownImage ? size(shown.backgroundHeightRotated()) : 0));
    m_out += QStringLiteral("var imgWidth = %1;\n").arg(number(shownImage ? size(shown.backgroundWidth) : 0));
    m_out += QStringLiteral("var imgHeight = %1;\n").arg(number(shownImage ? size(shown.backgroundHeight) : 0));
    m_out += QStringLiteral("var showPg = 0;\n");
    m_out += QStringLiteral("var rotateBy = %1;\n").arg(number(rotation(shown.backgroundRotation)));
    m_out += QStringLiteral("var toRadians = Math.PI / 180;\n");
    // The function is left open on purpose: the page blocks become its body and finish writes the
    // closing brace. showPg is set first, since each block tests it.
    m_out += QStringLiteral("function drawWhiteboard() {\n"
                            "if (document.location.search.length > 1) showPg = whichPage(); else showPg = 0;\n");
}

// Canvas mode adds a drawing block and, only when the page has text, an svg overlay. Without an
// image of its own the page's overlay is sized at 100%, not by the canvas.
void MarkupHtmlExport::addPage(const ExportPage &page)
{
    if (!m_canvas) {
        m_out += svgPage(page);
        return;
    }
    const auto [w, h] = canvasSize(page, m_shown);
    canvasPageBlock(page, w, h);
    if (hasText(page)) {
        const bool own = page.record.hasBackgroundImage();
        const QString n = QString::number(page.number);
        m_overlays += QStringLiteral("<svg id=\"canvas%1svg\" class=\"svgText\" width=\"%2\" height=\"%3\" "
                                     "style=\"top: %4px;\">")
                          .arg(n, own ? number(w) : QStringLiteral("100%"), own ? number(h) : QStringLiteral("100%"),
                               number(m_top));
        for (const QVariantMap &shape : page.shapes)
            if (isText(shape))
                m_overlays += Whiteboard::getShapeSVGTagFromProps(shape);
        m_overlays += QStringLiteral("</svg>");
    }
    // Raised after the overlay is written, so the overlay gets the heights of the earlier pages
    // only: after pages of 800 and 600 the third starts at 1400. Pages without text count too.
    m_top += h;
}

// Moves the finished string out of the object, so nothing can usefully be added or read
// afterwards.
QString MarkupHtmlExport::finish()
{
    if (!m_canvas) {
        if (m_whole)
            m_out += QStringLiteral("</body></html>");
        return std::move(m_out);
    }
    m_out += QStringLiteral("}\n");
    m_out += QLatin1String(kFunctions);
    // Drawing starts on load, when the overlays below exist and manageText can find them by id.
    m_out += QStringLiteral("</script></head><body onload=\"drawWhiteboard();\">");
    m_out += m_overlays;
    m_out += QStringLiteral("</body>");
    if (m_whole)
        m_out += QStringLiteral("</html>");
    return std::move(m_out);
}

// Writes one page as a self-contained svg element. Unlike canvas mode, text shapes stay among the
// others, in their order in the page.
QString MarkupHtmlExport::svgPage(const ExportPage &page)
{
    const SharedPageData &r = page.record;
    const bool image = r.hasBackgroundImage();
    const double w = size(r.backgroundWidth), h = size(r.backgroundHeight);
    const double rw = size(r.backgroundWidthRotated()), rh = size(r.backgroundHeightRotated());
    QString out = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                 "style=\"margin: 0;padding: 0\" width=\"%1\" height=\"%2\">")
                      .arg(image ? number(rw) : QStringLiteral("100%"), image ? number(rh) : QStringLiteral("100%"));
    // A page whose image has no usable address keeps the image's size but gets no image element.
    if (image && !page.imageAddress.isEmpty()) {
        // A rotated page turns its image about the page's centre.
        const double turn = rotation(r.backgroundRotation);
        QString transform;
        if (turn != 0)
            transform = QStringLiteral(" transform=\"rotate(%1 %2 %3)\"").arg(number(turn), number(rw / 2), number(rh / 2));
        // The image is centred on the rotated page and then turned about that centre. For 800 by
        // 600 on a 600 by 800 page, x is -100, y is 100 and the turn is about (300, 400). One arg
        // call fills all the markers, so percent signs in the address stay as they are.
        out += QStringLiteral("<image xlink:href=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"%6/>")
                   .arg(ExportText::xmlText(page.imageAddress), number((rw - w) / 2), number((rh - h) / 2), number(w),
                        number(h), transform);
    }
    for (const QVariantMap &shape : page.shapes)
        out += Whiteboard::getShapeSVGTagFromProps(shape);
    out += QStringLiteral("</svg>");
    return out;
}

} // namespace markup
