// The photo check's work on the GUI thread: reading a picked phone photo, and the card
// straightened from a 1,600 x 1,200 photo each time edit mode is left.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include "PhotoImaging.h"

namespace {

QImage tablePhoto(int w, int h)
{
    QImage photo(w, h, QImage::Format_RGB32);
    photo.fill(QColor(96, 84, 72));
    QPainter p(&photo);
    p.setBrush(QColor(235, 235, 230));
    p.drawRect(w / 10, h / 10, w * 8 / 10, h * 8 / 10);
    // bars where a card's text lines would be
    p.setBrush(QColor(20, 20, 20));
    for (int line = 0; line < 8; ++line)
        p.drawRect(w / 6, h / 5 + line * h / 14, w / 2 - line * w / 40, h / 40);
    return photo;
}

void BM_ReadPickedPhoto(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phone.jpg"));
    tablePhoto(4000, 3000).save(path, "JPEG", 90);
    for (auto _ : state) {
        const QImage photo = PhotoImaging::readPickedPhoto(path);
        benchmark::DoNotOptimize(photo.constBits());
    }
}
BENCHMARK(BM_ReadPickedPhoto)->Unit(benchmark::kMillisecond);

void BM_StraightenCard(benchmark::State& state)
{
    const QImage photo = tablePhoto(1600, 1200);
    const PhotoImaging::Corners corners = {QPointF(170, 130), QPointF(150, 1080), QPointF(1450, 1070),
                                           QPointF(1440, 110)};
    const QSize size = PhotoImaging::correctedSize(photo.size(), 0);
    for (auto _ : state) {
        const auto card = PhotoImaging::straightened(photo, size, corners);
        benchmark::DoNotOptimize(card->constBits());
    }
}
BENCHMARK(BM_StraightenCard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
