/*
 * Draws each command picture on a 24 x 24 canvas from painter paths. The public functions in
 * dd::pictures place small private helpers (page, folder, floppy disk, list, star, cross, sign
 * disc, triangles, speaker) at fixed coordinates. Each helper sets the painter's pen and brush
 * just before it draws, so no shape depends on what an earlier one left behind. Later shapes cover
 * earlier ones, so the order of calls inside a function decides what lies on top. Mirrored redraws
 * a left-pointing picture under a flipped transform to give its right-pointing twin.
 */
#include "uIconPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace dd::pictures {

namespace {

const QColor kInk(46, 52, 54);
const QColor kPaper(255, 255, 255);
const QColor kPageLine(85, 87, 83);
const QColor kGray(136, 138, 133);
const QColor kLightGray(211, 215, 207);
const QColor kFolderFill(233, 185, 110);
const QColor kFolderFront(252, 215, 150);
const QColor kFolderLine(143, 89, 2);
const QColor kBlue(52, 101, 164);
const QColor kGreen(78, 154, 6);
const QColor kRed(204, 0, 0);
const QColor kDarkRed(164, 0, 0);
const QColor kStarFill(252, 233, 79);
const QColor kStarLine(196, 160, 0);
const QColor kOrange(245, 121, 0);
const QColor kBoard(193, 125, 17);

// Every outline and stroke drawn through Fill, Polygon or Stroke gets round joins and caps from
// here; only SaveAs's pencil and the dashed flip axes build their own pens.
QPen Line(const QColor &color, qreal width = 1.0)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// An invalid colour, such as a default QColor(), means none: no outline or no fill. Callers pass
// QColor() for borderless shapes such as list bullets and Abort's white bar. The width applies
// only to the outline.
void Fill(QPainter &p, const QPainterPath &path, const QColor &fill, const QColor &outline, qreal width = 1.0)
{
    p.setPen(outline.isValid() ? Line(outline, width) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPath(path);
}

// The subpath is closed so the outline also draws the last edge back to the first point. Because
// the outline defaults to invalid, shapes such as Play's triangle are filled with no border.
void Polygon(QPainter &p, const QPolygonF &points, const QColor &fill, const QColor &outline = QColor())
{
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Fill(p, path, fill, outline);
}

// The brush is cleared so an open path, such as Help's question-mark curve, is not filled between
// its ends with a brush left over from an earlier Fill.
void Stroke(QPainter &p, const QPainterPath &path, const QColor &color, qreal width)
{
    p.setPen(Line(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A page with its top right corner folded.
void Page(QPainter &p, const QRectF &r)
{
    // The folded corner takes 30% of the width. For NewFile's page (3, 2, 15 x 19), ear = 4.5, so
    // the cut runs from (13.5, 2) to (18, 6.5).
    const qreal ear = r.width() * 0.3;
    QPainterPath outline;
    outline.moveTo(r.left(), r.top());
    outline.lineTo(r.right() - ear, r.top());
    outline.lineTo(r.right(), r.top() + ear);
    outline.lineTo(r.right(), r.bottom());
    outline.lineTo(r.left(), r.bottom());
    outline.closeSubpath();
    Fill(p, outline, kPaper, kPageLine);
    // The fold is an open path for the two inner edges of the turned-down corner, stroked after
    // the fill so it lies on top of the paper.
    QPainterPath fold;
    fold.moveTo(r.right() - ear, r.top());
    fold.lineTo(r.right() - ear, r.top() + ear);
    fold.lineTo(r.right(), r.top() + ear);
    Stroke(p, fold, kPageLine, 1.0);
}

// Lines of text across a page (from the top of `r`, every 3 units).
void TextLines(QPainter &p, const QRectF &r, const QColor &color = kGray)
{
    QPainterPath lines;
    // The last line is drawn only if it lands on or above the bottom. NewFile's rect (top 8,
    // height 6) gives lines at 8, 11 and 14. RunScript's (top 7, height 3) gives 7 and 10. A
    // zero-height rect still gives one line.
    for (qreal y = r.top(); y <= r.bottom(); y += 3.0) {
        lines.moveTo(r.left(), y);
        lines.lineTo(r.right(), y);
    }
    Stroke(p, lines, color, 1.2);
}

void Folder(QPainter &p, const QRectF &r, bool open)
{
    // The tab takes 40% of the width. On a 20-wide folder at x = 2 it runs flat to x = 10, then
    // slopes down 2.5 over 2 units to the back's top edge.
    const qreal tab = r.width() * 0.4;
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top());
    back.lineTo(r.left() + tab, r.top());
    back.lineTo(r.left() + tab + 2.0, r.top() + 2.5);
    back.lineTo(r.right(), r.top() + 2.5);
    back.lineTo(r.right(), r.bottom());
    back.closeSubpath();
    Fill(p, back, kFolderFill, kFolderLine);
    QPainterPath front;
    // The open front is a slanted flap: its top edge sits 6 below the folder top, starts 14% of
    // the width in from the left (2.8 for width 20) and ends 1 unit past the right edge. The
    // closed front is a plain rectangle from 5 below the top, which leaves only the tab strip of
    // the back showing.
    if (open) {
        front.moveTo(r.left(), r.bottom());
        front.lineTo(r.left() + r.width() * 0.14, r.top() + 6.0);
        front.lineTo(r.right() + 1.0, r.top() + 6.0);
        front.lineTo(r.right(), r.bottom());
    } else {
        front.moveTo(r.left(), r.bottom());
        front.lineTo(r.left(), r.top() + 5.0);
        front.lineTo(r.right(), r.top() + 5.0);
        front.lineTo(r.right(), r.bottom());
    }
    front.closeSubpath();
    Fill(p, front, kFolderFront, kFolderLine);
}

void Floppy(QPainter &p, const QRectF &r)
{
    QPainterPath body;
    // The cut corner is 18% of the width: 3.24 for Save's 18-wide disk and 1.89 for SavePlayList's
    // 10.5-wide one.
    const qreal cut = r.width() * 0.18;
    body.moveTo(r.left(), r.top());
    body.lineTo(r.right() - cut, r.top());
    body.lineTo(r.right(), r.top() + cut);
    body.lineTo(r.right(), r.bottom());
    body.lineTo(r.left(), r.bottom());
    body.closeSubpath();
    Fill(p, body, kBlue, kInk);
    // The shutter at the top and the label at the bottom.
    QPainterPath shutter;
    // The shutter covers the top 32% of the height and is 45% wide, starting 25% in. The label
    // starts 52% down and is 48% tall, so it ends exactly on the bottom edge.
    shutter.addRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.32));
    Fill(p, shutter, kLightGray, kInk, 0.8);
    QPainterPath label;
    label.addRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.52, r.width() * 0.7,
                         r.height() * 0.48));
    Fill(p, label, kPaper, kInk, 0.8);
}

// Bullets and lines of a list.
void List(QPainter &p, const QRectF &r)
{
    const int rows = 4;
    // Each row's bullet and line sit at the middle of its band of height / 4. For the lists'
    // height 14 at top 3, step = 3.5 and the rows fall at y = 4.75, 8.25, 11.75 and 15.25.
    const qreal step = r.height() / rows;
    for (int i = 0; i < rows; ++i) {
        const qreal y = r.top() + step * (i + 0.5);
        QPainterPath dot;
        // A bullet of radius 1.3 centred 1.3 in touches r.left(). The line starting 4.5 in leaves
        // a 1.9 gap after the bullet's right edge at 2.6.
        dot.addEllipse(QPointF(r.left() + 1.3, y), 1.3, 1.3);
        Fill(p, dot, kInk, QColor());
        QPainterPath line;
        line.moveTo(r.left() + 4.5, y);
        line.lineTo(r.right(), y);
        Stroke(p, line, kInk, 1.8);
    }
}

// Ten points alternate between the full radius (even i) and 45% of it, 36 degrees apart. They
// start at -90 degrees, which is straight up because y grows downward, so the result is a
// five-pointed star with one point on top.
void Star(QPainter &p, const QPointF &centre, qreal radius)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const qreal length = i % 2 == 0 ? radius : radius * 0.45;
        points << centre + QPointF(length * qCos(angle), length * qSin(angle));
    }
    Polygon(p, points, kStarFill, kStarLine);
}

// Two diagonals, each reaching `half` from the centre in both directions, form one path. The cross
// fills a 2 * half square, for example 7 x 7 for SoundMuted's half = 3.5.
void Cross(QPainter &p, const QPointF &centre, qreal half, const QColor &color = kRed)
{
    QPainterPath cross;
    cross.moveTo(centre + QPointF(-half, -half));
    cross.lineTo(centre + QPointF(half, half));
    cross.moveTo(centre + QPointF(half, -half));
    cross.lineTo(centre + QPointF(-half, half));
    Stroke(p, cross, color, 2.4);
}

// A filled disc with a white sign drawn by `sign` (horizontal bar or plus).
void SignDisc(QPainter &p, const QPointF &centre, qreal radius, const QColor &color, bool plus)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    // The rim uses the disc colour with darker(130), which divides its brightness by 1.3.
    Fill(p, disc, color, color.darker(130));
    QPainterPath sign;
    // Each arm reaches 55% of the radius, 3.025 for the 5.5 discs used here. Without `plus` only
    // the horizontal bar is drawn, giving EmptyList's minus sign.
    const qreal arm = radius * 0.55;
    sign.moveTo(centre.x() - arm, centre.y());
    sign.lineTo(centre.x() + arm, centre.y());
    if (plus) {
        sign.moveTo(centre.x(), centre.y() - arm);
        sign.lineTo(centre.x(), centre.y() + arm);
    }
    Stroke(p, sign, kPaper, 1.8);
}

// A triangle pointing left with its tip at (tipX, 12).
void LeftTriangle(QPainter &p, qreal tipX, qreal width, qreal height)
{
    // The base is split evenly about y = 12, so the triangle is centred vertically on the canvas.
    // MinuteBack's height 14 spans y 5 to 19.
    Polygon(p, {QPointF(tipX, 12.0), QPointF(tipX + width, 12.0 - height / 2.0),
                QPointF(tipX + width, 12.0 + height / 2.0)},
            kInk);
}

// Draws `draw` mirrored left to right.
void Mirrored(QPainter &p, void (*draw)(QPainter &))
{
    // Translating by 24 and then scaling x by -1 maps x to 24 - x, so a tip at x = 1.5 lands at
    // 22.5. save/restore keeps the flip out of the caller's painter state.
    p.save();
    p.translate(24.0, 0.0);
    p.scale(-1.0, 1.0);
    draw(p);
    p.restore();
}

void Speaker(QPainter &p)
{
    // A box from x 2.5 to 7 (y 8.5 to 15.5) widens into a cone whose mouth at x = 12.5 runs from y
    // 3.5 to 20.5. SoundOn and SoundMuted place their waves and cross to the right of that edge.
    Polygon(p, {QPointF(2.5, 8.5), QPointF(7.0, 8.5), QPointF(12.5, 3.5), QPointF(12.5, 20.5),
                QPointF(7.0, 15.5), QPointF(2.5, 15.5)},
            kInk);
}

} // namespace

void Options(QPainter &p)
{
    // Each of the 8 teeth, 45 degrees apart, adds five points relative to its middle angle: a root
    // at the inner radius from -22.5 to -13, a flank up to the outer radius at -9, a flat top to
    // +9 and a flank back down at +13. That gives 40 points in all, and each tooth's root
    // continues into the next tooth's -22.5 point.
    const QPointF c(12.0, 12.0);
    const qreal outer = 10.5;
    const qreal inner = 7.8;
    QPolygonF gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        const qreal mid = 45.0 * tooth;
        for (const auto &[radius, offset] : {std::pair{inner, -22.5}, std::pair{inner, -13.0},
                                             std::pair{outer, -9.0}, std::pair{outer, 9.0},
                                             std::pair{inner, 13.0}}) {
            const qreal angle = qDegreesToRadians(mid + offset);
            gear << c + QPointF(radius * qCos(angle), radius * qSin(angle));
        }
    }
    QPainterPath path;
    path.addPolygon(gear);
    path.closeSubpath();
    // With OddEvenFill, the circle inside the gear outline counts as a hole, so the 3.5-radius
    // centre stays unpainted and shows what lies beneath.
    path.addEllipse(c, 3.5, 3.5);
    path.setFillRule(Qt::OddEvenFill);
    Fill(p, path, kGray, kInk);
}

void About(QPainter &p)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12.0, 12.0), 10.5, 10.5);
    Fill(p, disc, kBlue, kBlue.darker(130));
    // The letter is a dot above a rounded bar, filled with paper and no outline so it sits cleanly
    // on the disc.
    QPainterPath letter;
    letter.addEllipse(QPointF(12.0, 6.8), 1.7, 1.7);
    letter.addRoundedRect(QRectF(10.5, 9.8, 3.0, 9.0), 1.0, 1.0);
    Fill(p, letter, kPaper, QColor());
}

void Help(QPainter &p)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12.0, 12.0), 10.5, 10.5);
    Fill(p, disc, kBlue, kBlue.darker(130));
    QPainterPath mark;
    mark.moveTo(8.3, 9.3);
    // The first cubic arches over the top from (8.3, 9.3) to (15.7, 9.3). The second bends back to
    // finish the stem at (12, 14.6), above the separate dot at y 18.3.
    mark.cubicTo(8.3, 4.8, 15.7, 4.8, 15.7, 9.3);
    mark.cubicTo(15.7, 12.0, 12.0, 12.0, 12.0, 14.6);
    Stroke(p, mark, kPaper, 2.6);
    QPainterPath dot;
    dot.addEllipse(QPointF(12.0, 18.3), 1.6, 1.6);
    Fill(p, dot, kPaper, QColor());
}

void Script(QPainter &p)
{
    Page(p, QRectF(4.0, 2.0, 16.0, 20.0));
    QPainterPath code;
    // Each row's starting x (6.5, 9 or 11.5) places the line at one of three indent levels.
    const struct { qreal x0, x1, y; } rows[] = {{6.5, 12.0, 7.0}, {9.0, 17.0, 10.0}, {9.0, 15.0, 13.0},
                                                {11.5, 17.5, 16.0}, {6.5, 10.0, 19.0}};
    for (const auto &row : rows) {
        code.moveTo(row.x0, row.y);
        code.lineTo(row.x1, row.y);
    }
    Stroke(p, code, kBlue, 1.5);
}

void Quit(QPainter &p)
{
    const QRectF ring(3.5, 3.5, 17.0, 17.0);
    QPainterPath sign;
    // arcMoveTo moves to 125 degrees on the ring without drawing. The 290-degree counter-clockwise
    // sweep ends at 415, that is 55, leaving a 70-degree gap centred on the top where the vertical
    // bar from y 2.5 to 11.5 goes.
    sign.arcMoveTo(ring, 125.0);
    sign.arcTo(ring, 125.0, 290.0);
    sign.moveTo(12.0, 2.5);
    sign.lineTo(12.0, 11.5);
    Stroke(p, sign, kRed, 2.8);
}

void Paste(QPainter &p)
{
    QPainterPath board;
    board.addRoundedRect(QRectF(3.0, 3.5, 14.0, 18.5), 1.5, 1.5);
    // The board is drawn first, then the clip across its top edge, then the page and its text, so
    // the page covers the board's lower right.
    Fill(p, board, kBoard, kFolderLine);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(7.0, 1.5, 6.0, 4.0), 1.0, 1.0);
    Fill(p, clip, kLightGray, kInk);
    Page(p, QRectF(10.0, 8.0, 11.5, 14.5));
    TextLines(p, QRectF(12.0, 13.0, 7.5, 7.0));
}

void SaveAs(QPainter &p)
{
    Floppy(p, QRectF(2.0, 2.0, 16.0, 16.0));
    QPainterPath pencil;
    pencil.moveTo(14.5, 20.5);
    pencil.lineTo(21.0, 14.0);
    // The flat cap ends the 3.6-wide pencil body squarely at (14.5, 20.5), where the ink tip
    // triangle drawn next takes over.
    p.setPen(QPen(kOrange, 3.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pencil);
    Polygon(p, {QPointF(12.2, 22.8), QPointF(13.2, 19.2), QPointF(15.8, 21.8)}, kInk);
}

void ParentFolder(QPainter &p)
{
    Folder(p, QRectF(2.0, 4.0, 20.0, 17.0), false);
    QPainterPath shaft;
    shaft.moveTo(12.0, 18.5);
    shaft.lineTo(12.0, 12.0);
    Stroke(p, shaft, kGreen, 2.4);
    // The arrowhead's base at y = 13 overlaps the shaft's top end at y = 12, so the head and shaft
    // join with no gap.
    Polygon(p, {QPointF(7.5, 13.0), QPointF(12.0, 8.0), QPointF(16.5, 13.0)}, kGreen);
}

void NewFile(QPainter &p)
{
    Page(p, QRectF(3.0, 2.0, 15.0, 19.0));
    TextLines(p, QRectF(5.5, 8.0, 8.0, 6.0));
    // The sign disc is drawn last and sits over the page's lower-right corner, as do the cross in
    // CloseFile and the triangle in RunScript.
    SignDisc(p, QPointF(17.0, 17.0), 5.5, kGreen, true);
}

void Save(QPainter &p)
{
    Floppy(p, QRectF(3.0, 3.0, 18.0, 18.0));
}

void OpenFiles(QPainter &p)
{
    // The rear page (upper right) is drawn first and the front page (lower left) over it. The text
    // lines go only on the front page.
    Page(p, QRectF(8.0, 2.0, 13.0, 16.0));
    Page(p, QRectF(3.0, 6.0, 13.0, 16.0));
    TextLines(p, QRectF(5.0, 11.0, 8.0, 8.0));
}

void CloseFile(QPainter &p)
{
    Page(p, QRectF(3.0, 2.0, 15.0, 19.0));
    TextLines(p, QRectF(5.5, 8.0, 8.0, 6.0));
    Cross(p, QPointF(17.0, 17.5), 3.8);
}

void OpenPlayList(QPainter &p)
{
    List(p, QRectF(2.5, 3.0, 17.0, 14.0));
    Polygon(p, {QPointF(13.0, 13.5), QPointF(22.0, 18.0), QPointF(13.0, 22.5)}, kGreen, kGreen.darker(130));
}

void PreferredPlayList(QPainter &p)
{
    List(p, QRectF(2.5, 3.0, 17.0, 14.0));
    Star(p, QPointF(17.0, 17.0), 6.0);
}

void PreferredFolder(QPainter &p)
{
    Folder(p, QRectF(2.0, 3.0, 20.0, 16.0), false);
    Star(p, QPointF(16.5, 16.5), 6.0);
}

void EmptyList(QPainter &p)
{
    List(p, QRectF(2.5, 3.0, 17.0, 14.0));
    SignDisc(p, QPointF(17.0, 17.0), 5.5, kRed, false);
}

void Abort(QPainter &p)
{
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * i);
        octagon << QPointF(12.0 + 10.5 * qCos(angle), 12.0 + 10.5 * qSin(angle));
    }
    Polygon(p, octagon, kRed, kDarkRed);
    QPainterPath bar;
    bar.addRect(QRectF(6.0, 10.2, 12.0, 3.6));
    Fill(p, bar, kPaper, QColor());
}

void OpenFolder(QPainter &p)
{
    Folder(p, QRectF(2.0, 4.0, 20.0, 17.0), true);
}

void StartRecording(QPainter &p)
{
    QPainterPath disc;
    disc.addEllipse(QPointF(12.0, 12.0), 8.0, 8.0);
    Fill(p, disc, kRed, kDarkRed);
}

void StopRecording(QPainter &p)
{
    QPainterPath square;
    square.addRoundedRect(QRectF(5.0, 5.0, 14.0, 14.0), 1.5, 1.5);
    Fill(p, square, kInk, QColor());
}

void RunScript(QPainter &p)
{
    Page(p, QRectF(3.0, 2.0, 15.0, 19.0));
    TextLines(p, QRectF(5.5, 7.0, 8.0, 3.0), kBlue);
    Polygon(p, {QPointF(12.0, 11.5), QPointF(22.0, 17.0), QPointF(12.0, 22.5)}, kGreen, kGreen.darker(130));
}

void SavePlayList(QPainter &p)
{
    List(p, QRectF(2.0, 2.0, 17.0, 12.0));
    Floppy(p, QRectF(12.0, 12.0, 10.5, 10.5));
}

void RecallFolder(QPainter &p)
{
    Folder(p, QRectF(2.0, 3.0, 20.0, 16.0), false);
    const QPointF c(16.5, 16.5);
    QPainterPath face;
    face.addEllipse(c, 6.0, 6.0);
    Fill(p, face, kPaper, kInk);
    QPainterPath hands;
    hands.moveTo(c.x(), c.y() - 4.0);
    hands.lineTo(c);
    hands.lineTo(c.x() + 3.0, c.y() + 1.5);
    Stroke(p, hands, kInk, 1.4);
}

void ClearDatabase(QPainter &p)
{
    const QRectF top(3.0, 2.0, 15.0, 5.0);
    QPainterPath body;
    body.moveTo(top.left(), top.center().y());
    body.lineTo(top.left(), 18.0);
    // The arc box (y 15.5 to 20.5) is centred on y = 18, where the left side ends. Sweeping 180
    // degrees from the 9 o'clock position through the bottom draws the cylinder's lower rim and
    // ends at the right side, which then rises back to the lid's middle.
    body.arcTo(QRectF(top.left(), 15.5, top.width(), 5.0), 180.0, 180.0);
    body.lineTo(top.right(), top.center().y());
    body.closeSubpath();
    Fill(p, body, kLightGray, kInk);
    QPainterPath lid;
    // The whole lid ellipse is drawn after the body so that its full outline covers the body's top
    // edge.
    lid.addEllipse(top);
    Fill(p, lid, kGray.lighter(130), kInk);
    Cross(p, QPointF(17.5, 17.5), 4.0);
}

void MinuteBack(QPainter &p)
{
    // Each triangle's base is 8 right of its tip, so the spans 1-9, 8-16 and 15-23 overlap by 1
    // unit.
    for (const qreal tip : {1.0, 8.0, 15.0})
        LeftTriangle(p, tip, 8.0, 14.0);
}

void SecondBack(QPainter &p)
{
    // The spans 2.5-12 and 12-21.5 meet exactly at x = 12.
    for (const qreal tip : {2.5, 12.0})
        LeftTriangle(p, tip, 9.5, 16.0);
}

void FrameBack(QPainter &p)
{
    LeftTriangle(p, 1.5, 9.0, 14.0);
    QPainterPath film;
    film.addRect(QRectF(12.5, 3.0, 9.0, 18.0));
    Fill(p, film, kLightGray, kInk);
    QPainterPath picture;
    picture.addRect(QRectF(15.0, 7.0, 4.0, 10.0));
    QPainterPath holes;
    // Four pairs of sprocket holes run down both edges of the film strip (x 12.5 to 21.5), and the
    // picture area fills the middle.
    for (const qreal y : {4.5, 8.5, 12.5, 16.5}) {
        holes.addRect(QRectF(13.3, y, 1.0, 2.0));
        holes.addRect(QRectF(19.7, y, 1.0, 2.0));
    }
    Fill(p, picture, kBlue, QColor());
    Fill(p, holes, kInk, QColor());
}

void FrameForward(QPainter &p)
{
    // Under the x to 24 - x flip, the triangle tip at 1.5 moves to 22.5 and the film strip moves
    // to x 2.5 to 11.5.
    Mirrored(p, FrameBack);
}

void SecondForward(QPainter &p)
{
    Mirrored(p, SecondBack);
}

void MinuteForward(QPainter &p)
{
    Mirrored(p, MinuteBack);
}

void SkipToEnd(QPainter &p)
{
    Polygon(p, {QPointF(4.0, 4.0), QPointF(16.5, 12.0), QPointF(4.0, 20.0)}, kInk);
    QPainterPath bar;
    // The bar starts 0.5 past the triangle's tip at x = 16.5, leaving a thin gap between them.
    bar.addRect(QRectF(17.0, 4.0, 3.2, 16.0));
    Fill(p, bar, kInk, QColor());
}

void SkipToStart(QPainter &p)
{
    Mirrored(p, SkipToEnd);
}

void Pause(QPainter &p)
{
    QPainterPath bars;
    // The two 4.5-wide bars sit 6 units either side of x = 12, so the pair is centred on the
    // canvas.
    bars.addRect(QRectF(6.0, 4.0, 4.5, 16.0));
    bars.addRect(QRectF(13.5, 4.0, 4.5, 16.0));
    Fill(p, bars, kInk, QColor());
}

void Play(QPainter &p)
{
    Polygon(p, {QPointF(6.0, 3.0), QPointF(20.0, 12.0), QPointF(6.0, 21.0)}, kInk);
}

void SoundMuted(QPainter &p)
{
    Speaker(p);
    // The cross spans x 15 to 22, to the right of the speaker's mouth at 12.5.
    Cross(p, QPointF(18.5, 12.0), 3.5);
}

void FullScreen(QPainter &p)
{
    QPainterPath frame;
    frame.addRect(QRectF(6.5, 6.5, 11.0, 11.0));
    Stroke(p, frame, kGray, 1.0);
    QPainterPath shafts;
    for (const QPointF &corner : {QPointF(2, 2), QPointF(22, 2), QPointF(22, 22), QPointF(2, 22)}) {
        // inward is one tenth of the way from the corner to the centre, (1, 1) for corner (2, 2)
        // and (-1, 1) for (22, 2). The shaft covers 2 to 8 of those steps, (4, 4) to (10, 10) for
        // the top-left corner. The triangle at the corner has legs of 6.5 along each axis.
        const QPointF inward((12.0 - corner.x()) / 10.0, (12.0 - corner.y()) / 10.0);
        shafts.moveTo(corner + inward * 2.0);
        shafts.lineTo(corner + inward * 8.0);
        Polygon(p, {corner, corner + QPointF(inward.x() * 6.5, 0.0), corner + QPointF(0.0, inward.y() * 6.5)},
                kInk);
    }
    Stroke(p, shafts, kInk, 2.0);
}

void FlipHorizontal(QPainter &p)
{
    QPainterPath axis;
    axis.moveTo(12.0, 2.0);
    axis.lineTo(12.0, 22.0);
    p.setPen(QPen(kGray, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(axis);
    // The two triangles mirror each other about x = 12 (10 maps to 14, 2 to 22). One is filled
    // with ink and the other with paper inside an ink outline.
    Polygon(p, {QPointF(10.0, 5.0), QPointF(10.0, 19.0), QPointF(2.0, 19.0)}, kInk);
    Polygon(p, {QPointF(14.0, 5.0), QPointF(14.0, 19.0), QPointF(22.0, 19.0)}, kPaper, kInk);
}

void FlipVertical(QPainter &p)
{
    QPainterPath axis;
    axis.moveTo(2.0, 12.0);
    axis.lineTo(22.0, 12.0);
    p.setPen(QPen(kGray, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(axis);
    // Here the mirror is about y = 12: the points at y 10 and 2 map to y 14 and 22.
    Polygon(p, {QPointF(5.0, 10.0), QPointF(19.0, 10.0), QPointF(19.0, 2.0)}, kInk);
    Polygon(p, {QPointF(5.0, 14.0), QPointF(19.0, 14.0), QPointF(19.0, 22.0)}, kPaper, kInk);
}

void SoundOn(QPainter &p)
{
    Speaker(p);
    QPainterPath waves;
    for (const qreal radius : {4.0, 7.5}) {
        // Each square box is centred on (12.5, 12), the middle of the speaker's mouth, so both
        // arcs are concentric with it. Each sweeps 100 degrees from -50 to +50, centred on the
        // right side. The outer arc reaches x = 20.
        const QRectF box(12.5 - radius, 12.0 - radius, 2.0 * radius, 2.0 * radius);
        waves.arcMoveTo(box, -50.0);
        waves.arcTo(box, -50.0, 100.0);
    }
    Stroke(p, waves, kInk, 1.8);
}

void Inlay(QPainter &p)
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(1.5, 3.5, 21.0, 15.0), 1.0, 1.0);
    // The screen is kBlue darkened by 160, with two kStarFill dashes at y 14.5 and a stand under
    // the lower edge at y 18.5.
    Fill(p, screen, kBlue.darker(160), kInk);
    QPainterPath text;
    text.moveTo(4.5, 14.5);
    text.lineTo(11.0, 14.5);
    text.moveTo(13.0, 14.5);
    text.lineTo(19.5, 14.5);
    Stroke(p, text, kStarFill, 2.2);
    QPainterPath stand;
    stand.moveTo(8.0, 21.5);
    stand.lineTo(16.0, 21.5);
    stand.moveTo(12.0, 18.5);
    stand.lineTo(12.0, 21.5);
    Stroke(p, stand, kInk, 1.6);
}

void ExternalWindow(QPainter &p)
{
    QPainterPath back;
    back.addRect(QRectF(2.0, 7.0, 14.0, 14.0));
    Fill(p, back, kLightGray, kInk);
    QPainterPath window;
    window.addRect(QRectF(9.5, 2.5, 12.5, 10.5));
    Fill(p, window, kPaper, kInk);
    QPainterPath title;
    title.addRect(QRectF(9.5, 2.5, 12.5, 3.0));
    Fill(p, title, kBlue, kInk);
    // The arrow runs from the back window's lower left up to the front window's lower-left corner.
    // Its head at (12.5, 10.5) is drawn after the shaft and lies over the front window.
    QPainterPath arrow;
    arrow.moveTo(5.0, 18.0);
    arrow.lineTo(11.0, 12.0);
    Stroke(p, arrow, kGreen, 2.0);
    Polygon(p, {QPointF(12.5, 10.5), QPointF(12.5, 15.0), QPointF(8.0, 10.5)}, kGreen);
}

} // namespace dd::pictures
