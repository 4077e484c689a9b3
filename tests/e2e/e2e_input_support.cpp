// TXConnection's input through the XTEST extension, window geometry and the
// bounded waits on screen content.
#include "e2e_support.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) clash with Qt's names.
#include "e2e_xlib_p.h"
#include <X11/extensions/XTest.h>

namespace dd::e2e {

namespace {

// WaitUntil sleeps this long between two checks of its condition, so a wait can run past its
// timeout by up to one poll plus one check.
constexpr int kPollMs = 20;
// Between the press and the release of a click, and between clicks.
constexpr int kClickMs = 30;

// Usual spellings of keys whose X keysym names differ.
const QHash<QString, QString> &keyAliases()
{
    // Looked up by the lower-cased name, and keySymOf falls back to the name as given, so "Home"
    // or "Return" pass through unchanged. Entries that map to themselves only fold the case:
    // "Space" becomes "space".
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("enter"), QStringLiteral("Return")},
        {QStringLiteral("esc"), QStringLiteral("Escape")},
        {QStringLiteral("pageup"), QStringLiteral("Prior")},
        {QStringLiteral("pagedown"), QStringLiteral("Next")},
        {QStringLiteral("del"), QStringLiteral("Delete")},
        {QStringLiteral("ins"), QStringLiteral("Insert")},
        {QStringLiteral("backspace"), QStringLiteral("BackSpace")},
        {QStringLiteral("space"), QStringLiteral("space")},
        {QStringLiteral("tab"), QStringLiteral("Tab")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
    };
    return aliases;
}

const QHash<QString, QString> &modifierKeys()
{
    // The left-hand modifier keys. "ctrl" and "control" both mean Control_L, and "super" and
    // "meta" both mean Super_L. splitChord uses this table to accept modifier names,
    // pressModifiers to press them, and keySymOf so that a modifier can be pressed on its own.
    static const QHash<QString, QString> modifiers = {
        {QStringLiteral("ctrl"), QStringLiteral("Control_L")},
        {QStringLiteral("control"), QStringLiteral("Control_L")},
        {QStringLiteral("shift"), QStringLiteral("Shift_L")},
        {QStringLiteral("alt"), QStringLiteral("Alt_L")},
        {QStringLiteral("super"), QStringLiteral("Super_L")},
        {QStringLiteral("meta"), QStringLiteral("Super_L")},
    };
    return modifiers;
}

// The keysym of a character typed as text.
KeySym charKeySym(char32_t ch)
{
    // A newline and a carriage return both type Return.
    if (ch == '\n' || ch == '\r')
        return XK_Return;
    if (ch == '\t')
        return XK_Tab;
    if (ch == ' ')
        return XK_space;
    // Latin-1 keysyms are the code points; the others are Unicode keysyms.
    if ((ch >= 0x20 && ch <= 0x7e) || (ch >= 0xa0 && ch <= 0xff))
        return KeySym(ch);
    // A character outside Latin-1 gets the Unicode keysym range, for example U+20AC becomes
    // 0x010020AC.
    return KeySym(0x01000000 | ch);
}

// One key press as XTEST needs it: the key code, and whether Shift must be
// held for the symbol.
struct TKeyStroke {
    // Zero until strokeFor sets it to a real key code of the server.
    KeyCode code = 0;
    // True when the symbol sits in the second column of its key code's map row, which is the Shift
    // level.
    bool shift = false;
};

// The key code and level that give `keysym` in the server's current map;
// a spare key code mapped to it when none does.
std::optional<TKeyStroke> strokeFor(TXConnection::TImpl &x, KeySym keysym)
{
    // The server's whole keyboard map is read again on each call. So a code borrowed by an earlier
    // call is found as an ordinary match, and a symbol is borrowed only once until the codes are
    // given back.
    Display *display = x.display;
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    // The result holds perCode keysyms for each key code, row after row, starting at minCode.
    KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map)
        return std::nullopt;
    std::optional<TKeyStroke> stroke;
    std::optional<KeyCode> spare;
    // The first matching code wins, and the search for a spare stops there too.
    for (int code = minCode; code <= maxCode && !stroke; ++code) {
        const KeySym *syms = map + (code - minCode) * perCode;
        if (perCode > 0 && syms[0] == keysym)
            stroke = TKeyStroke{KeyCode(code), false};
        else if (perCode > 1 && syms[1] == keysym)
            stroke = TKeyStroke{KeyCode(code), true};
        // A spare is a key code with NoSymbol in every column. minCode itself is never taken.
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && syms[i] == NoSymbol;
        if (empty && !spare && code > minCode)
            spare = KeyCode(code);
    }
    XFree(map);
    if (stroke)
        return stroke;
    if (!spare)
        return std::nullopt;
    // Both levels give the symbol, so it types the same with or without Shift.
    KeySym syms[2] = {keysym, keysym};
    // Two keysyms for the one spare code, so both columns carry the symbol.
    XChangeKeyboardMapping(display, *spare, 2, syms, 1);
    XSync(display, False);
    // Recorded so that returnBorrowedKeys can empty the code again. Each distinct symbol missing
    // from the map uses up one more spare code until they are returned.
    x.borrowedKeys.push_back(*spare);
    return TKeyStroke{*spare, false};
}

// Gives the borrowed key codes their empty mapping back.
void returnBorrowedKeys(TXConnection::TImpl &x)
{
    // Each borrowed code gets a single NoSymbol column, which leaves it empty again and makes it
    // spare for strokeFor.
    for (KeyCode code : x.borrowedKeys) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(x.display, code, 1, &none, 1);
    }
    // The sync is only needed when a mapping was changed.
    if (!x.borrowedKeys.empty())
        XSync(x.display, False);
    // Emptied so the same codes are not reset again on the next call.
    x.borrowedKeys.clear();
}

// CurrentTime sends the event with no delay. The result is true when XTest accepted the request.
bool fakeKey(Display *display, KeyCode code, bool down)
{
    return XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime) != 0;
}

} // namespace

// --- geometry and content ------------------------------------------------

QRect TXConnection::Geometry(unsigned long window)
{
    // An empty QRect means that there is no display, the window is unknown, or an X error came
    // from these requests. Callers treat an empty rectangle as "not on the screen".
    if (!m_impl->display)
        return {};
    XWindowAttributes attributes;
    // Cleared first, and read only after the XSync, so that any error from the two requests below
    // has arrived before the check.
    g_lastXError = 0;
    if (!XGetWindowAttributes(m_impl->display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's (0,0) to the root window gives its top-left corner on the screen.
    // The size comes from the attributes.
    if (!XTranslateCoordinates(m_impl->display, window, DefaultRootWindow(m_impl->display), 0, 0, &x, &y, &child))
        return {};
    XSync(m_impl->display, False);
    if (g_lastXError)
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

QImage TXConnection::Grab(unsigned long window, const QRect &region)
{
    // An empty region returns the whole screenshot. A null shot is passed through, so callers can
    // tell that nothing was grabbed.
    const QImage shot = Screenshot(window);
    if (shot.isNull() || region.isEmpty())
        return shot;
    return shot.copy(region);
}

// --- keyboard ------------------------------------------------------------

QString TXConnection::LastError() const
{
    // The message of the most recent failure. Calls that succeed leave it as it was.
    return m_impl->lastError;
}

// The window is raised and given the focus, and then the server is asked until the focus is
// exactly this window. Focus on one of its children does not count.
bool TXConnection::Activate(unsigned long window, int timeoutMs)
{
    Display *display = m_impl->display;
    if (!display) {
        m_impl->lastError = QStringLiteral("no X display is open");
        return false;
    }
    g_lastXError = 0;
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    // An X error here means the server rejected the raise or the focus request, for example for a
    // window that does not exist.
    if (g_lastXError) {
        m_impl->lastError = QStringLiteral("window 0x%1 cannot take the focus").arg(window, 0, 16);
        return false;
    }
    const bool focused = WaitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == window;
        },
        timeoutMs);
    if (!focused)
        m_impl->lastError = QStringLiteral("window 0x%1 did not get the focus").arg(window, 0, 16);
    return focused;
}

namespace {

// The keysym of a key name (see the header), NoSymbol when unknown.
KeySym keySymOf(const QString &name)
{
    // Aliases are applied first, and a modifier name then overrides them, so "ctrl" gives
    // Control_L.
    QString xName = keyAliases().value(name.toLower(), name);
    if (const QString modifier = modifierKeys().value(name.toLower()); !modifier.isEmpty())
        xName = modifier;
    // X keysym names such as "Home", "F5" or "a" resolve here.
    KeySym keysym = XStringToKeysym(xName.toLatin1().constData());
    // A single character that is no keysym name, such as "é", falls back to its code point: 0xE9.
    if (keysym == NoSymbol && name.size() == 1)
        keysym = charKeySym(name.at(0).unicode());
    return keysym;
}

} // namespace

// Borrowed codes stay mapped after the press. The matching KeyUp looks the symbol up again, finds
// the same code, and gives the codes back only after the release.
bool TXConnection::KeyDown(const QString &key)
{
    const KeySym keysym = keySymOf(key);
    if (!m_impl->display || keysym == NoSymbol) {
        m_impl->lastError = QStringLiteral("unknown key \"%1\"").arg(key);
        return false;
    }
    const std::optional<TKeyStroke> stroke = strokeFor(*m_impl, keysym);
    if (!stroke) {
        m_impl->lastError = QStringLiteral("no key code for \"%1\"").arg(key);
        return false;
    }
    const bool ok = fakeKey(m_impl->display, stroke->code, true);
    XSync(m_impl->display, False);
    return ok;
}

bool TXConnection::KeyUp(const QString &key)
{
    const KeySym keysym = keySymOf(key);
    if (!m_impl->display || keysym == NoSymbol) {
        m_impl->lastError = QStringLiteral("unknown key \"%1\"").arg(key);
        return false;
    }
    const std::optional<TKeyStroke> stroke = strokeFor(*m_impl, keysym);
    if (!stroke) {
        m_impl->lastError = QStringLiteral("no key code for \"%1\"").arg(key);
        return false;
    }
    const bool ok = fakeKey(m_impl->display, stroke->code, false);
    XSync(m_impl->display, False);
    // Every code borrowed so far is given back here, not only the one for this key.
    returnBorrowedKeys(*m_impl);
    return ok;
}

namespace {

// Splits "Ctrl+Shift+Home" into modifier key names and the key; a trailing
// "+" names the plus key ("Ctrl++").
bool splitChord(const QString &chord, QStringList &modifiers, QString &key)
{
    // For example, "Ctrl+Shift+Home" splits at the last '+' into the key "Home" and the rest
    // "Ctrl+Shift". "Home" alone has no '+', so the rest is empty. "Ctrl+" leaves an empty key and
    // fails.
    QString rest = chord.trimmed();
    if (rest.endsWith(QStringLiteral("++"))) {
        key = QStringLiteral("plus");
        rest.chop(2);
    } else if (rest == QStringLiteral("+")) {
        key = QStringLiteral("plus");
        rest.clear();
    } else {
        const qsizetype last = rest.lastIndexOf(QLatin1Char('+'));
        key = rest.mid(last + 1).trimmed();
        rest = last < 0 ? QString() : rest.left(last);
    }
    // Modifiers are kept as lower-case table names such as "ctrl", not X names. PressKey joins
    // them back into the text that pressModifiers reads.
    modifiers.clear();
    if (!rest.isEmpty()) {
        for (const QString &part : rest.split(QLatin1Char('+'))) {
            if (!modifierKeys().contains(part.trimmed().toLower()))
                return false;
            modifiers.append(part.trimmed().toLower());
        }
    }
    return !key.isEmpty();
}

// Holds or lets go of modifier keys given as "Ctrl+Shift".
bool pressModifiers(TXConnection::TImpl &x, const QString &text, bool down)
{
    // An empty text means no modifiers and counts as success.
    if (text.trimmed().isEmpty())
        return true;
    QStringList names;
    for (const QString &part : text.split(QLatin1Char('+'))) {
        const QString name = modifierKeys().value(part.trimmed().toLower());
        if (name.isEmpty()) {
            x.lastError = QStringLiteral("unknown modifier \"%1\"").arg(part);
            return false;
        }
        names.append(name);
    }
    // Released in reverse order: "Ctrl+Shift" goes down Control, then Shift, and comes up Shift,
    // then Control.
    if (!down)
        std::reverse(names.begin(), names.end());
    for (const QString &name : std::as_const(names)) {
        const std::optional<TKeyStroke> stroke = strokeFor(x, XStringToKeysym(name.toLatin1().constData()));
        if (!stroke || !fakeKey(x.display, stroke->code, down)) {
            x.lastError = QStringLiteral("cannot press \"%1\"").arg(name);
            return false;
        }
    }
    XSync(x.display, False);
    return true;
}

} // namespace

bool TXConnection::PressKey(const QString &chord)
{
    QStringList modifiers;
    QString key;
    if (!m_impl->display || !splitChord(chord, modifiers, key)) {
        m_impl->lastError = QStringLiteral("unreadable key chord \"%1\"").arg(chord);
        return false;
    }
    const KeySym keysym = keySymOf(key);
    if (keysym == NoSymbol) {
        m_impl->lastError = QStringLiteral("unknown key \"%1\" in \"%2\"").arg(key, chord);
        return false;
    }
    const std::optional<TKeyStroke> stroke = strokeFor(*m_impl, keysym);
    if (!stroke) {
        m_impl->lastError = QStringLiteral("no key code for \"%1\"").arg(key);
        return false;
    }
    std::optional<TKeyStroke> shift;
    // A symbol found only on the Shift level needs Shift held around the key, unless the chord
    // already holds it.
    if (stroke->shift && !modifiers.contains(QStringLiteral("shift")))
        shift = strokeFor(*m_impl, XK_Shift_L);
    Display *display = m_impl->display;
    const QString held = modifiers.join(QLatin1Char('+'));
    // Each "&& ok" comes after the call, so every press and release is still sent after an earlier
    // failure. That way no key is left down just because an earlier event was refused.
    bool ok = pressModifiers(*m_impl, held, true);
    if (shift)
        ok = fakeKey(display, shift->code, true) && ok;
    ok = fakeKey(display, stroke->code, true) && ok;
    ok = fakeKey(display, stroke->code, false) && ok;
    if (shift)
        ok = fakeKey(display, shift->code, false) && ok;
    ok = pressModifiers(*m_impl, held, false) && ok;
    XSync(display, False);
    // The codes are given back only after the sync, once the key is up.
    returnBorrowedKeys(*m_impl);
    if (!ok)
        m_impl->lastError = QStringLiteral("the server refused the events of \"%1\"").arg(chord);
    return ok;
}

bool TXConnection::TypeText(const QString &text)
{
    if (!m_impl->display) {
        m_impl->lastError = QStringLiteral("no X display is open");
        return false;
    }
    // The text is checked in full before anything is typed.
    Display *display = m_impl->display;
    // The key codes borrowed for the last text are given back now that the
    // caller has seen it arrive.
    returnBorrowedKeys(*m_impl);
    // Every key code the text needs is borrowed before the first key goes
    // out and kept until the next typing: the program reads the keyboard
    // mapping from the server when it hears of a change, not as it was at
    // the change, so a code given back early would type its old meaning.
    const std::optional<TKeyStroke> shift = strokeFor(*m_impl, XK_Shift_L);
    // One stroke per character, in the order of the text. A repeated character that had to be
    // borrowed reuses the same code.
    std::vector<TKeyStroke> strokes;
    for (const char32_t ch : text.toUcs4()) {
        const std::optional<TKeyStroke> stroke = strokeFor(*m_impl, charKeySym(ch));
        // One character with no key code, or no Shift key, fails the whole text before any key is
        // sent, and the codes borrowed so far are given back.
        if (!stroke || !shift) {
            m_impl->lastError = QStringLiteral("no key for the character U+%1").arg(quint32(ch), 4, 16, QLatin1Char('0'));
            returnBorrowedKeys(*m_impl);
            return false;
        }
        strokes.push_back(*stroke);
    }
    // No pause between characters. The sync after each one sends its events in order.
    for (const TKeyStroke &stroke : strokes) {
        if (stroke.shift)
            fakeKey(display, shift->code, true);
        fakeKey(display, stroke.code, true);
        fakeKey(display, stroke.code, false);
        if (stroke.shift)
            fakeKey(display, shift->code, false);
        XSync(display, False);
    }
    return true;
}

// --- mouse ---------------------------------------------------------------

bool TXConnection::MoveMouse(unsigned long window, QPoint position)
{
    // The position is relative to the window's top-left corner. An empty geometry means the window
    // is gone, unmapped or in error.
    const QRect geometry = Geometry(window);
    if (geometry.isEmpty()) {
        m_impl->lastError = QStringLiteral("window 0x%1 is not on the screen").arg(window, 0, 16);
        return false;
    }
    const QPoint screen = geometry.topLeft() + position;
    // Screen -1 moves the pointer on its current screen, to absolute root coordinates.
    const bool ok = XTestFakeMotionEvent(m_impl->display, -1, screen.x(), screen.y(), CurrentTime) != 0;
    XSync(m_impl->display, False);
    if (!ok)
        m_impl->lastError = QStringLiteral("the server refused a pointer motion");
    return ok;
}

// The pointer moves first, so the press lands at the given position even if it was moved since.
bool TXConnection::ButtonDown(unsigned long window, QPoint position, TMouseButton button)
{
    if (!MoveMouse(window, position))
        return false;
    const bool ok = XTestFakeButtonEvent(m_impl->display, unsigned(button), True, CurrentTime) != 0;
    XSync(m_impl->display, False);
    return ok;
}

// Like ButtonDown, the release happens where the caller says, which may differ from where the
// press was.
bool TXConnection::ButtonUp(unsigned long window, QPoint position, TMouseButton button)
{
    if (!MoveMouse(window, position))
        return false;
    const bool ok = XTestFakeButtonEvent(m_impl->display, unsigned(button), False, CurrentTime) != 0;
    XSync(m_impl->display, False);
    return ok;
}

// The modifiers stay held across all clicks. A count of 2 gives down, 30 ms, up, 30 ms, down, 30
// ms, up, which is a double click at one place.
bool TXConnection::Click(unsigned long window, QPoint position, TMouseButton button, const QString &modifiers,
                         int count)
{
    if (!MoveMouse(window, position) || !pressModifiers(*m_impl, modifiers, true))
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        ok = XTestFakeButtonEvent(m_impl->display, unsigned(button), True, CurrentTime) != 0 && ok;
        XSync(m_impl->display, False);
        QThread::msleep(kClickMs);
        ok = XTestFakeButtonEvent(m_impl->display, unsigned(button), False, CurrentTime) != 0 && ok;
        XSync(m_impl->display, False);
        if (i + 1 < count)
            QThread::msleep(kClickMs);
    }
    ok = pressModifiers(*m_impl, modifiers, false) && ok;
    return ok;
}

// Both windows are resolved first, so a drag to a window that is gone sends no events at all.
bool TXConnection::Drag(unsigned long fromWindow, QPoint from, unsigned long toWindow, QPoint to,
                        TMouseButton button, const QString &modifiers, int steps, int stepMs)
{
    const QRect fromGeometry = Geometry(fromWindow);
    const QRect toGeometry = Geometry(toWindow);
    if (fromGeometry.isEmpty() || toGeometry.isEmpty()) {
        m_impl->lastError = QStringLiteral("a window of the drag is not on the screen");
        return false;
    }
    if (!pressModifiers(*m_impl, modifiers, true) || !ButtonDown(fromWindow, from, button))
        return false;
    const QPoint start = fromGeometry.topLeft() + from;
    const QPoint end = toGeometry.topLeft() + to;
    Display *display = m_impl->display;
    bool ok = true;
    // At least one step, which also keeps the division below from dividing by zero.
    steps = qMax(1, steps);
    // A short first step: the program starts its drag before the long move.
    for (int i = 0; i <= steps; ++i) {
        QThread::msleep(stepMs);
        // Example: start (100,100), end (200,100), 4 steps gives (104,104), then (125,100),
        // (150,100), (175,100) and (200,100). That is steps+1 motions, each after a pause of
        // stepMs.
        const QPoint at = i == 0 ? start + QPoint(4, 4) : start + (end - start) * i / steps;
        ok = XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime) != 0 && ok;
        XSync(display, False);
    }
    QThread::msleep(stepMs);
    ok = XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime) != 0 && ok;
    XSync(display, False);
    ok = pressModifiers(*m_impl, modifiers, false) && ok;
    if (!ok)
        m_impl->lastError = QStringLiteral("the server refused the events of the drag");
    return ok;
}

bool TXConnection::Wheel(unsigned long window, QPoint position, int clicks, Qt::Orientation orientation)
{
    if (!MoveMouse(window, position))
        return false;
    // X buttons 4/5 turn the wheel up/down, 6/7 left/right.
    const unsigned wheelButton = orientation == Qt::Vertical ? (clicks > 0 ? 4 : 5) : (clicks > 0 ? 6 : 7);
    bool ok = true;
    for (int i = 0; i < qAbs(clicks); ++i) {
        ok = XTestFakeButtonEvent(m_impl->display, wheelButton, True, CurrentTime) != 0 && ok;
        ok = XTestFakeButtonEvent(m_impl->display, wheelButton, False, CurrentTime) != 0 && ok;
        XSync(m_impl->display, False);
    }
    return ok;
}

// --- waits ---------------------------------------------------------------

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // A negative timeoutMs makes QDeadlineTimer never expire. Because the condition is tried
    // before the deadline is tested, a timeout of 0 still tries it once.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
}

bool TXConnection::WaitForChange(unsigned long window, const QRect &region, const QImage &before, int timeoutMs,
                                 QImage *after)
{
    // The region must match the one used to grab `before`, or the sizes differ and any grab counts
    // as a change.
    QImage now;
    const bool changed = WaitUntil(
        [&] {
            now = Grab(window, region);
            // A null grab, for example of a window that has gone, is not a change.
            return !now.isNull() && now != before;
        },
        timeoutMs);
    if (changed && after)
        *after = now;
    return changed;
}

bool TXConnection::WaitForStable(unsigned long window, const QRect &region, int quietMs, int timeoutMs,
                                 QImage *settled)
{
    // `last` starts null, so the first grab always restarts the quiet timer. The result is true
    // only once the same image has been seen for quietMs without a change. That quiet time counts
    // inside timeoutMs.
    QImage last;
    QDeadlineTimer quiet(quietMs);
    const bool stable = WaitUntil(
        [&] {
            const QImage now = Grab(window, region);
            if (now.isNull() || now != last) {
                last = now;
                quiet.setRemainingTime(quietMs);
                return false;
            }
            return quiet.hasExpired();
        },
        timeoutMs);
    if (stable && settled)
        *settled = last;
    return stable;
}

// The window counts as gone when its attributes cannot be read, an X error arrives, or it is no
// longer viewable, which includes being unmapped. With no display open the result is false.
bool TXConnection::WaitForWindowGone(unsigned long window, int timeoutMs)
{
    if (!m_impl->display)
        return false;
    return WaitUntil(
        [&] {
            g_lastXError = 0;
            XWindowAttributes attributes;
            const Status ok = XGetWindowAttributes(m_impl->display, window, &attributes);
            XSync(m_impl->display, False);
            return !ok || g_lastXError != 0 || attributes.map_state != IsViewable;
        },
        timeoutMs);
}

} // namespace dd::e2e
