#pragma once
// What the catalogue benchmarks share: a catalogue of many rows stored as a
// scan stores them (each with a full exiftool listing), and the median of
// repeated timings.

#include "uBaseCommon.h"
#include "uCatalogueDb.h"
#include "uVideoFichier.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace dd::bench {

// A listing of the size exiftool prints for a small MP4 (about 3 KB).
inline QStringList SampleExif(int i)
{
    QStringList lines;
    for (int k = 0; k < 70; ++k)
        lines << QStringLiteral("Tag Number %1 Of The Listing     : value %2 of file %3").arg(k).arg(k * 7).arg(i);
    lines << QStringLiteral("Image Width                     : 1920")
          << QStringLiteral("Image Height                    : 1080");
    return lines;
}

// Stores `rows` listed .mp4 rows in one transaction; `describe` names row i
// (its Folder and ListName, and whatever else it sets) and the caption is
// made of the two.  Prints the time the filling took.
inline void FillCatalogue(TBaseCommon &common, int rows, const std::function<void(int, TVideoFichier &)> &describe)
{
    QElapsedTimer fill;
    fill.start();
    TSqliteTransaction transaction(*common.Db());
    for (int i = 0; i < rows; ++i) {
        TVideoFichier record;
        describe(i, record);
        record.Extension = QStringLiteral(".mp4");
        record.Caption = record.Folder + record.ListName;
        record.Listed = 1;
        record.Exif = SampleExif(i);
        record.Insert();
    }
    transaction.Commit();
    std::printf("catalogue of %d rows filled in %.1f s\n", rows, fill.elapsed() / 1000.0);
}

// The median time of `work`, each run after an untimed `prepare`.
inline double MedianMs(int runs, const std::function<void()> &work, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace dd::bench
