#pragma once
// Walking a GstIterator without leaking it.  ForEachIterated hands each
// object to a visitor and frees the iterator and the GValue that holds the
// current object on every path, an exception from the visitor included.

#include <gst/gst.h>

#include <memory>

namespace dd {

// Calls visit(T *object) for each item of `iterator` (adopted; the object is
// borrowed for the call) until `visit` returns false or the items end.  When
// the collection changes during the walk (a resync), calls restart() and
// starts over.  False when the walk ended on an iterator error.
template <typename T, typename Visit, typename Restart>
bool ForEachIterated(GstIterator *iterator, Visit &&visit, Restart &&restart)
{
    if (!iterator)
        return false;
    const std::unique_ptr<GstIterator, decltype(&gst_iterator_free)> owner(iterator, &gst_iterator_free);
    struct TItem {
        GValue Value = G_VALUE_INIT;
        ~TItem()
        {
            if (G_IS_VALUE(&Value))
                g_value_unset(&Value);
        }
    } item;
    for (;;) {
        switch (gst_iterator_next(iterator, &item.Value)) {
        case GST_ITERATOR_OK: {
            const bool more = visit(static_cast<T *>(g_value_get_object(&item.Value)));
            g_value_reset(&item.Value);
            if (!more)
                return true;
            break;
        }
        case GST_ITERATOR_RESYNC:
            restart();
            gst_iterator_resync(iterator);
            break;
        case GST_ITERATOR_DONE:
            return true;
        default:
            return false;
        }
    }
}

// Each source pad of `element`; a resync walks the pads again from the first.
template <typename Visit>
bool ForEachSourcePad(GstElement *element, Visit &&visit)
{
    return ForEachIterated<GstPad>(gst_element_iterate_src_pads(element), std::forward<Visit>(visit), [] {});
}

} // namespace dd
