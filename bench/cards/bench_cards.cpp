// Card record costs: the archive written on every local save, and the labelled-text reader.
#include "EvNote.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QImage photo()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) % 256, (x * y) % 256, (x + y * 3) % 256);
    }
    return image;
}

EvNote card(bool withPhoto)
{
    EvNote c;
    int n = 0;
    for (const EvNote::Label& l : EvNote::labels())
        c.setStringField(l.id, QStringLiteral("値 %1 ").arg(++n) + QLatin1String(l.field));
    if (withPhoto) {
        const QImage image = photo();
        c.setCachedImage(image, 0, 0);
        c.setCachedImage(EvNote::thumbnailOfImage(image, 100), 0, 100);
    }
    return c;
}

void BM_ArchiveFields(benchmark::State& state)
{
    const EvNote c = card(false);
    for (auto _ : state) {
        auto back = EvNote::fromArchive(c.encodeWithCoder());
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ArchiveFields);

void BM_ArchiveWithCachedPhoto(benchmark::State& state)
{
    const EvNote c = card(true);
    for (auto _ : state) {
        auto back = EvNote::fromArchive(c.encodeWithCoder());
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ArchiveWithCachedPhoto)->Unit(benchmark::kMillisecond);

void BM_ReadLabelledText(benchmark::State& state)
{
    EvNote c = card(false);
    c.setAddressPref(QString());
    c.setAddressCity(QString());
    c.setAddress(QString::fromUtf8("東京都千代田区丸の内1-1-1"));
    const QString text = c.formattedProperties();
    for (auto _ : state) {
        EvNote back;
        back.setPropertiesWithOCRResult(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_ReadLabelledText);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
