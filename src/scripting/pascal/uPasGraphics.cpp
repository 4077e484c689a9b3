// The compile-time declarations of the toolkit's graphics unit: colour
// names, TColor, font, pen and brush styles, and the graphics classes.  The
// classes have no run-time binding: their methods compile and fail when run.
#include "uPascalEngine.h"

namespace dd::pascal {

namespace {

// Each entry becomes a TColor constant. System colours are negative, for example clBtnFace =
// -16777216 + 15 = -16777201, so they never clash with the plain colours below, which are all
// non-negative.
const struct {
    const char *name;
    int64_t value;
} kColors[] = {
    // System colours: $FF000000 + the system colour index, as 32-bit signed.
    {"clScrollBar", -16777216 + 0}, {"clBackground", -16777216 + 1}, {"clActiveCaption", -16777216 + 2},
    {"clInactiveCaption", -16777216 + 3}, {"clMenu", -16777216 + 4}, {"clWindow", -16777216 + 5},
    {"clWindowFrame", -16777216 + 6}, {"clMenuText", -16777216 + 7}, {"clWindowText", -16777216 + 8},
    {"clCaptionText", -16777216 + 9}, {"clActiveBorder", -16777216 + 10},
    {"clInactiveBorder", -16777216 + 11}, {"clAppWorkSpace", -16777216 + 12},
    {"clHighlight", -16777216 + 13}, {"clHighlightText", -16777216 + 14}, {"clBtnFace", -16777216 + 15},
    {"clBtnShadow", -16777216 + 16}, {"clGrayText", -16777216 + 17}, {"clBtnText", -16777216 + 18},
    {"clInactiveCaptionText", -16777216 + 19}, {"clBtnHighlight", -16777216 + 20},
    {"cl3DDkShadow", -16777216 + 21}, {"cl3DLight", -16777216 + 22}, {"clInfoText", -16777216 + 23},
    {"clInfoBk", -16777216 + 24}, {"clHotLight", -16777216 + 26}, {"clGradientActiveCaption", -16777216 + 27},
    {"clGradientInactiveCaption", -16777216 + 28}, {"clMenuHighlight", -16777216 + 29},
    {"clMenuBar", -16777216 + 30},
    // Plain colours, $00BBGGRR.
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080}, {"clMedGray", 0xA4A0A0}, {"clWhite", 0xFFFFFF}, {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
};

// AddType receives each declaration unchanged, in table order, so a type must come after every
// type it names: TFontStyles after TFontStyle, TFont after TGraphicsObject, TCanvas after TBrush,
// TFont and TPen, TBitmap after TCanvas, and TPicture after TBitmap and TGraphic. TGraphicsObject,
// TCanvas, TGraphic and TPicture derive from TPersistent, which this table does not declare.
const struct {
    const char *name;
    // Pascal text for the type: an enumeration list, a set, a class body or the name of another
    // type.
    const char *declaration;
} kTypes[] = {
    {"TColor", "Integer"},
    {"TFontStyle", "(fsBold, fsItalic, fsUnderline, fsStrikeOut)"},
    {"TFontStyles", "set of TFontStyle"},
    {"TFontPitch", "(fpDefault, fpVariable, fpFixed)"},
    {"TFontName", "string"},
    {"TFontCharset", "Byte"},
    {"TPenStyle", "(psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)"},
    {"TPenMode", "(pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
                 "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)"},
    {"TBrushStyle", "(bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)"},
    {"TCopyMode", "Integer"},
    {"TFillStyle", "(fsSurface, fsBorder)"},
    {"TGraphicsObject", "class(TPersistent) end"},
    {"TFont", "class(TGraphicsObject) constructor Create; "
              "property Color: TColor; property Height: Integer; property Name: string; "
              "property Pitch: TFontPitch; property Size: Integer; property Style: TFontStyles; "
              "property Charset: TFontCharset; end"},
    {"TPen", "class(TGraphicsObject) constructor Create; "
             "property Color: TColor; property Mode: TPenMode; property Style: TPenStyle; "
             "property Width: Integer; end"},
    {"TBrush", "class(TGraphicsObject) constructor Create; "
               "property Color: TColor; property Style: TBrushStyle; end"},
    {"TCanvas", "class(TPersistent) "
                "procedure Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer); "
                "procedure Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer); "
                "procedure Ellipse(X1, Y1, X2, Y2: Integer); "
                "procedure FillRect(const Rect: TRect); "
                "procedure FloodFill(X, Y: Integer; Color: TColor; FillStyle: TFillStyle); "
                "procedure LineTo(X, Y: Integer); procedure MoveTo(X, Y: Integer); "
                "procedure Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer); "
                "procedure Rectangle(X1, Y1, X2, Y2: Integer); "
                "procedure Refresh; "
                "procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer); "
                "function TextHeight(Text: string): Integer; "
                "procedure TextOut(X, Y: Integer; Text: string); "
                "function TextWidth(Text: string): Integer; "
                "property Brush: TBrush; property CopyMode: TCopyMode; property Font: TFont; "
                "property Pen: TPen; end"},
    {"TGraphic", "class(TPersistent) "
                 "procedure LoadFromFile(const FileName: string); "
                 "procedure SaveToFile(const FileName: string); "
                 "property Empty: Boolean; property Height: Integer; property Modified: Boolean; "
                 "property Width: Integer; end"},
    {"TBitmap", "class(TGraphic) constructor Create; "
                "procedure LoadFromFile(const FileName: string); "
                "procedure SaveToFile(const FileName: string); "
                "property Canvas: TCanvas; property Monochrome: Boolean; "
                "property TransparentColor: TColor; end"},
    {"TPicture", "class(TPersistent) constructor Create; "
                 "procedure LoadFromFile(const FileName: string); "
                 "procedure SaveToFile(const FileName: string); "
                 "property Bitmap: TBitmap; property Graphic: TGraphic; property Height: Integer; "
                 "property Width: Integer; end"},
};

} // namespace

// Returns true only when every kTypes entry and every colour constant was added, and the TRect
// result does not count. A failed entry does not stop the later ones, so the rest of the unit is
// still declared.
bool TPascalEngine::AddGraphicsDeclarations()
{
    bool ok = true;
    // TRect is needed by TCanvas.FillRect; hosts may have declared it already.
    if (!AddType("TRect", "record Left, Top, Right, Bottom: Integer; end;"))
        ok = true;
    for (const auto &t : kTypes) {
        // AddType is called before && ok so that it still runs after an earlier failure. With the
        // operands reversed, every later type would be skipped once ok became false.
        ok = AddType(t.name, t.declaration) && ok;
        // The colours are added right after TColor because each one is declared with that type.
        // The name is compared as a std::string because t.name is a C string.
        if (std::string(t.name) == "TColor")
            for (const auto &c : kColors)
                ok = AddConstant(c.name, "TColor", TValue::Integer(c.value)) && ok;
    }
    return ok;
}

} // namespace dd::pascal
