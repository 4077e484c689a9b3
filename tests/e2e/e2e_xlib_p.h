#pragma once
// The Xlib side of TXConnection, shared by the files that implement it.
// Include it after every Qt header: Xlib's macros (None, Bool, Status, ...)
// clash with Qt's names.

#include "e2e_support.h"

#include <QString>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dd::e2e {

// The last X error noted by the connection's error handler (0: none).
extern int g_lastXError;

struct TXConnection::TImpl {
    QString lastError;
    // Key codes mapped for the moment to symbols the keyboard map lacks.
    std::vector<KeyCode> borrowedKeys;

    Display *display = nullptr;

    QString Title(Window window) const
    {
        const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        QString title;
        if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format,
                               &count, &after, &data) == Success
            && data && type == utf8 && format == 8) {
            title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        }
        if (data)
            XFree(data);
        if (!title.isEmpty())
            return title;
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return title;
    }

    bool Viewable(Window window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Every window below `parent`, depth first.
    void Collect(Window parent, std::vector<Window> &windows) const
    {
        Window root = 0;
        Window parentOut = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            windows.push_back(children[i]);
            Collect(children[i], windows);
        }
        if (children)
            XFree(children);
    }

    std::vector<Window> All() const
    {
        std::vector<Window> windows;
        Collect(DefaultRootWindow(display), windows);
        return windows;
    }
};


} // namespace dd::e2e
