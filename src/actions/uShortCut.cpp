/*
 * Converts the stored 16-bit shortcut form to Qt key sequences and back. Digits, letters, keypad
 * digits and F1 to F24 are mapped by arithmetic, and every other key goes through a fixed table.
 * Keypad keys carry Qt::KeypadModifier inside the key value, and the conversions move that flag
 * into or out of the modifiers. The text forms go through QKeySequence's portable text, so they do
 * not depend on the user's language.
 */
#include "uShortCut.h"

#include <QList>

namespace dd {

namespace {

struct KeyPair {
    int virtualKey;
    // Rows with the keypad flag are only found by virtualKeyOf when it is asked for a keypad key.
    int qtKey; // may carry Qt::KeypadModifier
};

// Virtual keys that are not simply a letter, a digit or a function key.
const QList<KeyPair> &keyTable()
{
    // The table is built once on first use. Both directions scan it from the top, so the first
    // matching row wins.
    static const QList<KeyPair> table = {
        {0x08, Qt::Key_Backspace},
        {0x09, Qt::Key_Tab},
        {0x0D, Qt::Key_Return},
        {0x13, Qt::Key_Pause},
        {0x1B, Qt::Key_Escape},
        {0x20, Qt::Key_Space},
        {0x21, Qt::Key_PageUp},
        {0x22, Qt::Key_PageDown},
        {0x23, Qt::Key_End},
        {0x24, Qt::Key_Home},
        {0x25, Qt::Key_Left},
        {0x26, Qt::Key_Up},
        {0x27, Qt::Key_Right},
        {0x28, Qt::Key_Down},
        {0x2C, Qt::Key_Print},
        {0x2D, Qt::Key_Insert},
        {0x2E, Qt::Key_Delete},
        {0x6A, int(Qt::Key_Asterisk) | int(Qt::KeypadModifier)},
        {0x6B, int(Qt::Key_Plus) | int(Qt::KeypadModifier)},
        {0x6D, int(Qt::Key_Minus) | int(Qt::KeypadModifier)},
        {0x6E, int(Qt::Key_Period) | int(Qt::KeypadModifier)},
        {0x6F, int(Qt::Key_Slash) | int(Qt::KeypadModifier)},
        {0xAD, Qt::Key_VolumeMute},
        {0xAE, Qt::Key_VolumeDown},
        {0xAF, Qt::Key_VolumeUp},
        {0xB0, Qt::Key_MediaNext},
        {0xB1, Qt::Key_MediaPrevious},
        {0xB2, Qt::Key_MediaStop},
        {0xB3, Qt::Key_MediaTogglePlayPause},
        {0xBA, Qt::Key_Semicolon},
        {0xBB, Qt::Key_Equal},
        {0xBC, Qt::Key_Comma},
        {0xBD, Qt::Key_Minus},
        {0xBE, Qt::Key_Period},
        {0xBF, Qt::Key_Slash},
        {0xC0, Qt::Key_QuoteLeft},
        {0xDB, Qt::Key_BracketLeft},
        {0xDC, Qt::Key_Backslash},
        {0xDD, Qt::Key_BracketRight},
        {0xDE, Qt::Key_Apostrophe},
    };
    return table;
}

// The Qt key (with the keypad flag) of a virtual key; 0 for none.
int qtKeyOf(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk; // Qt::Key_0.. and Qt::Key_A.. share the ASCII codes
    // Keypad digits map to digits with the keypad flag: 0x63 gives Key_3 flagged as a keypad key.
    if (vk >= 0x60 && vk <= 0x69)
        return (Qt::Key_0 + (vk - 0x60)) | int(Qt::KeypadModifier);
    // The range 0x70 to 0x87 covers 24 function keys: 0x74 gives Key_F5.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    for (const KeyPair &pair : keyTable())
        if (pair.virtualKey == vk)
            return pair.qtKey;
    return 0;
}

int virtualKeyOf(int key, bool keypad)
{
    // This is the inverse of the keypad-digit case in qtKeyOf: keypad Key_3 gives 0x63.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 0x60 + (key - Qt::Key_0);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // Enter shares Return's code, so a round trip turns the keypad's Enter into Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    const int wanted = key | (keypad ? int(Qt::KeypadModifier) : 0);
    for (const KeyPair &pair : keyTable())
        if (pair.qtKey == wanted)
            return pair.virtualKey;
    // A keypad key with no row of its own, such as keypad Home, retries without the flag and gets
    // 0x24.
    if (keypad) // keypad keys without a keypad code of their own
        return virtualKeyOf(key, false);
    return 0;
}

} // namespace

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    // Only the low byte names the key. The three modifier bits are read below, and any other high
    // bits are ignored.
    const int key = qtKeyOf(shortCut & 0xFF);
    if (key == 0)
        return {};
    // The keypad flag comes from the table inside the key value. Here it moves into the modifiers
    // and is masked off the key when the combination is built.
    Qt::KeyboardModifiers modifiers = Qt::KeyboardModifiers::fromInt(key & int(Qt::KeypadModifier));
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key & ~int(Qt::KeypadModifier))));
}

TShortCut KeySequenceToShortCut(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return 0;
    // Only the first key of a multi-key sequence is read.
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // Meta has no bit in the stored form, so such a combination yields no shortcut at all rather
    // than one without Meta.
    if (modifiers & Qt::MetaModifier)
        return 0;
    const int vk = virtualKeyOf(int(combination.key()), modifiers & Qt::KeypadModifier);
    if (vk == 0)
        return 0;
    TShortCut shortCut = TShortCut(vk);
    if (modifiers & Qt::ShiftModifier)
        shortCut |= scShift;
    if (modifiers & Qt::ControlModifier)
        shortCut |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shortCut |= scAlt;
    return shortCut;
}

QString ShortCutToText(TShortCut shortCut)
{
    // Shortcut 0 yields an empty sequence and therefore empty text.
    return ShortCutToKeySequence(shortCut).toString(QKeySequence::PortableText);
}

TShortCut TextToShortCut(const QString &text)
{
    // Text that does not parse gives an empty sequence and therefore 0.
    return KeySequenceToShortCut(QKeySequence::fromString(text, QKeySequence::PortableText));
}

} // namespace dd
