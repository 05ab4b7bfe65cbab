/*
 * Holds the stamp artwork as two tables of drawing functions, along with the matching tables of
 * names and descriptions. draw picks a table by set and a function by id, then wraps that function
 * in a single fill, so the functions themselves only add geometry and set no colour. An id is
 * simply a position, which means the art, name and description lists of a set must keep the same
 * order and length. Each table is built on its first use and then kept.
 */
#include "StampPictures.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace markup::StampPictures {

namespace {
using Art = std::function<void(VectorDrawing &)>;

// Traces the points in order and returns to the first one to close the outline. The list must hold
// at least one point, since begin() is read after the loop without a check.
void polygon(VectorDrawing &g, std::initializer_list<QPointF> pts)
{
    bool first = true;
    for (const QPointF &p : pts) {
        if (first)
            g.moveTo(p.x(), p.y());
        else
            g.lineTo(p.x(), p.y());
        first = false;
    }
    g.lineTo(pts.begin()->x(), pts.begin()->y());
}

// Walks ten corners in steps of 36 degrees, beginning at the top, and alternates tips with
// notches. The eleventh pass (k = 10) is a full turn and lands on the first tip again, which
// closes the outline.
void star(VectorDrawing &g, double cx, double cy, double r)
{
    for (int k = 0; k <= 10; ++k) {
        const double a = std::numbers::pi / 2 + k * std::numbers::pi / 5;
        // Even corners are tips and odd ones notches: a radius of 48 gives notches at 19.2.
        const double rr = k % 2 ? r * 0.4 : r;
        const double x = cx + std::cos(a) * rr, y = cy - std::sin(a) * rr;
        if (k == 0)
            g.moveTo(x, y);
        else
            g.lineTo(x, y);
    }
}

// A person: head and body; `dress` widens the body at the foot.
void person(VectorDrawing &g, bool dress, bool large)
{
    // The small figure is shrunk about the middle of the box: s = 0.8 gives o = 10, so 50 maps to
    // 10 + 40 = 50 and the feet move from 98 to 88.4.
    const double s = large ? 1.0 : 0.8, o = (1 - s) * 50;
    g.drawEllipse(o + 35 * s, o + 2 * s, 30 * s, 30 * s);
    if (dress)
        polygon(g, {{o + 50 * s, o + 34 * s}, {o + 85 * s, o + 98 * s}, {o + 15 * s, o + 98 * s}});
    else
        g.drawRect(o + 30 * s, o + 34 * s, 40 * s, 64 * s);
}

// A ring: an outer disc with the inner one cut out (even-odd).
void ring(VectorDrawing &g)
{
    g.drawEllipse(5, 5, 90, 90);
    g.drawEllipse(15, 15, 70, 70);
}

// The order is the picture id and must match standardStamps and standardStampDescriptions;
// inserting in the middle would give existing ids another picture.
const std::vector<Art> &standardArt()
{
    static const std::vector<Art> art{
        [](VectorDrawing &g) { star(g, 50, 52, 48); },
        [](VectorDrawing &g) { polygon(g, {{0, 35}, {60, 35}, {60, 10}, {100, 50}, {60, 90}, {60, 65}, {0, 65}}); },
        [](VectorDrawing &g) { polygon(g, {{50, 0}, {100, 50}, {50, 100}, {0, 50}}); },
        [](VectorDrawing &g) { // T and M
            g.drawRect(0, 20, 44, 12);
            g.drawRect(16, 20, 12, 60);
            polygon(g, {{50, 80}, {50, 20}, {62, 20}, {75, 50}, {88, 20}, {100, 20}, {100, 80}, {90, 80},
                        {90, 42}, {75, 70}, {60, 42}, {60, 80}});
        },
        [](VectorDrawing &g) { // R in a ring
            // The letter lies wholly within the inner disc, so its area is covered three times and
            // the even-odd rule fills it again inside the hole.
            ring(g);
            polygon(g, {{35, 25}, {60, 25}, {68, 33}, {68, 45}, {58, 52}, {70, 75}, {60, 75}, {49, 53}, {45, 53},
                        {45, 75}, {35, 75}});
        },
        [](VectorDrawing &g) { // C in a ring
            ring(g);
            polygon(g, {{68, 32}, {50, 25}, {32, 35}, {28, 50}, {32, 65}, {50, 75}, {68, 68}, {64, 60}, {50, 65},
                        {40, 60}, {38, 50}, {40, 40}, {50, 35}, {64, 40}});
        },
    };
    return art;
}

// The order is the picture id here too, matched by brideStamps and brideStampDescriptions. The
// first four entries share person: dress or no dress at full size, then the same pair at 0.8 for
// the guests.
const std::vector<Art> &brideArt()
{
    static const std::vector<Art> art{
        [](VectorDrawing &g) { person(g, true, true); },
        [](VectorDrawing &g) { person(g, false, true); },
        [](VectorDrawing &g) { person(g, true, false); },
        [](VectorDrawing &g) { person(g, false, false); },
        [](VectorDrawing &g) { // bar: a counter and a glass
            g.drawRect(0, 60, 100, 40);
            polygon(g, {{30, 10}, {70, 10}, {50, 40}});
            g.drawRect(47, 40, 6, 18);
        },
        [](VectorDrawing &g) { // dance floor: a checkerboard
            // Only cells whose row and column add up to an even number are drawn, 8 of the 16, and
            // the gaps show whatever lies behind.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    if ((r + c) % 2 == 0)
                        g.drawRect(c * 25, r * 25, 25, 25);
        },
        [](VectorDrawing &g) { // uplight: a lamp and its beam
            g.drawRect(35, 80, 30, 20);
            polygon(g, {{40, 78}, {60, 78}, {95, 0}, {5, 0}});
        },
        [](VectorDrawing &g) { // photo booth: a camera
            g.drawRect(0, 25, 100, 65);
            g.drawRect(30, 12, 40, 15);
            // The lens lies inside the body, so its area is covered twice and stays open under the
            // even-odd rule.
            g.drawEllipse(30, 35, 40, 40);
        },
        [](VectorDrawing &g) { // altar: an arch on two posts
            g.drawRect(5, 30, 15, 70);
            g.drawRect(80, 30, 15, 70);
            polygon(g, {{5, 30}, {50, 0}, {95, 30}, {80, 35}, {50, 15}, {20, 35}});
        },
        [](VectorDrawing &g) { // cake: three tiers
            g.drawRect(10, 70, 80, 30);
            g.drawRect(22, 42, 56, 28);
            g.drawRect(34, 16, 32, 26);
            g.drawRect(48, 0, 4, 16);
        },
        [](VectorDrawing &g) { g.drawEllipse(5, 5, 90, 90); },            // round table
        [](VectorDrawing &g) { g.drawRect(0, 35, 100, 30); },             // head table
        [](VectorDrawing &g) {                                            // sweetheart table: a heart
            g.moveTo(50, 95);
            // Runs from the bottom tip up the left side to the notch at (50, 25); the next curve
            // mirrors its control points about x = 50 and comes back down.
            g.cubicTo(0, 60, 0, 5, 50, 25);
            g.cubicTo(100, 5, 100, 60, 50, 95);
        },
        [](VectorDrawing &g) { // DJ: a turntable
            g.drawRect(0, 20, 100, 60);
            g.drawEllipse(20, 25, 50, 50);
            g.drawRect(80, 30, 8, 40);
        },
        [](VectorDrawing &g) { // band: a note
            g.drawEllipse(10, 65, 35, 28);
            g.drawRect(37, 5, 8, 75);
            polygon(g, {{45, 5}, {90, 20}, {90, 35}, {45, 20}});
        },
        [](VectorDrawing &g) { g.drawRect(38, 0, 24, 100); }, // aisle runner
    };
    return art;
}
} // namespace

const QStringList &standardStamps()
{
    // A name's index is the id that draw takes, so "stamp_diamond" is picture 2 of set 0.
    static const QStringList n{"stamp_star", "stamp_arrow", "stamp_diamond", "stamp_tm", "stamp_r", "stamp_c"};
    return n;
}

const QStringList &brideStamps()
{
    static const QStringList n{"stamp_bride",      "stamp_groom", "stamp_guestFemale", "stamp_guestMale",
                               "stamp_bar",        "stamp_danceFloor", "stamp_uplight", "stamp_photoBooth",
                               "stamp_alter",      "stamp_cake",  "stamp_tableRound",  "stamp_tableHead",
                               "stamp_tableSweet", "stamp_dj",    "stamp_band",        "stamp_isleRunner"};
    return n;
}

const QStringList &standardStampDescriptions()
{
    static const QStringList n{"Star", "Arrow", "Diamond", "Trademark", "Registered Trademark", "Copyright"};
    return n;
}

const QStringList &brideStampDescriptions()
{
    static const QStringList n{"Bride",         "Groom",       "Guest (Female)",   "Guest (Male)", "Bar",
                               "Dance Floor",   "Uplight",     "Photobooth",       "Alter / Hoopa", "Cake",
                               "Guest Table",   "Head Table",  "Sweetheart Table", "DJ",           "Band",
                               "Aisle Runner"};
    return n;
}

bool draw(VectorDrawing &g, int set, int id, uint32_t color, double alpha)
{
    const std::vector<Art> &art = set != 0 ? brideArt() : standardArt();
    // Checked before any style is set, so a rejected id leaves the drawing untouched. The size is
    // cast to int to keep the comparison signed.
    if (id < 0 || id >= int(art.size()))
        return false;
    // Without an outline the picture is made of the fill alone.
    g.noLineStyle();
    g.beginFill(color, alpha);
    art[size_t(id)](g);
    g.endFill();
    return true;
}

} // namespace markup::StampPictures
