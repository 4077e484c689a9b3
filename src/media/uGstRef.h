#pragma once
// TGstRef<T>: holds exactly one reference to a GLib/GStreamer object.
//
//   TGstRef<T>::Adopt(p)  takes over a reference the caller already owns
//                         (a "transfer full" return value); no count change.
//   TGstRef<T>::Ref(p)    adds a reference of its own to an object someone
//                         else keeps ("transfer none").
//   TGstRef<T>::Sink(p)   takes a newly created floating object (elements,
//                         pads) and sinks it, so the holder owns it outright.
//
// Mini objects (caps, buffers, events, messages, queries, samples) use the
// mini-object counting; everything else is a GObject.

#include <gst/gst.h>
#include <type_traits>
#include <utility>

namespace dd {

namespace detail {

template <typename T>
constexpr bool kIsMiniObject = std::is_same_v<T, GstCaps> || std::is_same_v<T, GstBuffer> ||
                               std::is_same_v<T, GstEvent> || std::is_same_v<T, GstMessage> ||
                               std::is_same_v<T, GstQuery> || std::is_same_v<T, GstSample> ||
                               std::is_same_v<T, GstMemory> || std::is_same_v<T, GstBufferList>;

template <typename T> void AddRef(T *p)
{
    if constexpr (kIsMiniObject<T>)
        gst_mini_object_ref(GST_MINI_OBJECT_CAST(p));
    else
        g_object_ref(p);
}

template <typename T> void Release(T *p)
{
    if constexpr (kIsMiniObject<T>)
        gst_mini_object_unref(GST_MINI_OBJECT_CAST(p));
    else
        g_object_unref(p);
}

} // namespace detail

template <typename T> class TGstRef {
public:
    TGstRef() = default;
    TGstRef(std::nullptr_t) {}
    ~TGstRef() { Reset(); }

    TGstRef(const TGstRef &other) : m_p(other.m_p)
    {
        if (m_p)
            detail::AddRef(m_p);
    }
    TGstRef(TGstRef &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    TGstRef &operator=(TGstRef other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    [[nodiscard]] static TGstRef Adopt(T *p)
    {
        TGstRef r;
        r.m_p = p;
        return r;
    }
    [[nodiscard]] static TGstRef Ref(T *p)
    {
        TGstRef r;
        r.m_p = p;
        if (p)
            detail::AddRef(p);
        return r;
    }
    [[nodiscard]] static TGstRef Sink(T *p)
    {
        static_assert(!detail::kIsMiniObject<T>, "mini objects are never floating");
        TGstRef r;
        r.m_p = p ? static_cast<T *>(g_object_ref_sink(p)) : nullptr;
        return r;
    }

    T *Get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Hands the reference to the caller ("transfer full" arguments).
    [[nodiscard]] T *Release() { return std::exchange(m_p, nullptr); }

    void Reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            detail::Release(p);
    }

private:
    T *m_p = nullptr;
};

} // namespace dd
