#pragma once
// Raw video frames on the CPU: conversion and scaling of a sample through the
// framework's converter, in one pass, with the buffer's own strides and plane
// offsets honoured (its video meta), and the pictures made from them.  Pure
// functions; any thread.

#include "uGstRef.h"

#include <gst/video/video.h>

#include <QImage>
#include <QSize>

namespace dd {

// A video frame mapped for as long as the object lives.
class TMappedFrame {
public:
    TMappedFrame(const GstVideoInfo *info, GstBuffer *buffer, GstMapFlags flags);
    ~TMappedFrame();
    TMappedFrame(const TMappedFrame &) = delete;
    TMappedFrame &operator=(const TMappedFrame &) = delete;

    explicit operator bool() const { return m_mapped; }
    GstVideoFrame *Get() { return &m_frame; }

private:
    GstVideoFrame m_frame{};
    bool m_mapped = false;
};

// The frame's video info; false for a sample that is not raw video of a
// positive size.
bool SampleVideoInfo(GstSample *sample, GstVideoInfo &info);

// The picture size of a raw video sample; empty when it is none.
QSize SampleSize(GstSample *sample);

// `sample` converted to `format` at `size` (its own size when `size` is
// empty), one pass of the framework's converter, linear chroma resampling and
// no dithering, the result tightly packed and carrying the source's time
// stamps and segment.  Null for a sample that is not raw video.
TGstRef<GstSample> ConvertSample(GstSample *sample, GstVideoFormat format, QSize size = {});

// A raw video sample as a QImage::Format_RGB32 picture, of the sample's size
// or scaled to `size` in the same pass; null for a sample that is not raw
// video.
QImage FrameToImage(GstSample *sample, QSize size = {});

// A BGRx sample (ConvertSample's or the renderer's raster output) as a
// QImage::Format_RGB32 picture over the sample's own memory, without a copy;
// the picture keeps the sample mapped and referenced for as long as it
// lives.  Null for any other sample.
QImage WrapBGRxSample(GstSample *sample);

} // namespace dd
