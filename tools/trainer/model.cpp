#include "model.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace vantrel::train {

namespace {

uint8_t toByte(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Median and spread (1.4826 MAD) of values.
std::pair<double, double> robust(std::vector<double> v)
{
    if (v.empty()) return {0, 0};
    auto median = [](std::vector<double>& a) {
        std::sort(a.begin(), a.end());
        const size_t n = a.size();
        return n % 2 ? a[n / 2] : 0.5 * (a[n / 2 - 1] + a[n / 2]);
    };
    const double med = median(v);
    for (double& x : v)
        x = std::fabs(x - med);
    return {med, 1.4826 * median(v)};
}

// Spread of a shape parameter whose values pile up at a bound of 0..255 (a top above the line
// measures 0): the MAD of the piled values says nothing of the faces beyond the bound, so the
// spread is the distance from the median to the 84th percentile on the open side.
double openSideSpread(std::vector<double> v, double med)
{
    if (v.empty() || (med > 0 && med < 255)) return 0;
    std::sort(v.begin(), v.end());
    const double q = med <= 0 ? v[static_cast<size_t>(0.84 * static_cast<double>(v.size() - 1))]
                              : v[static_cast<size_t>(0.16 * static_cast<double>(v.size() - 1))];
    return std::fabs(q - med);
}

}  // namespace

std::vector<ClassModel> trainModels(const std::vector<ClassDef>& defs, const std::vector<Sample>& train,
                                    const Settings& settings, double* h2Given)
{
    const size_t n = defs.size();
    std::vector<std::vector<const Sample*>> by(n);
    for (const Sample& s : train)
        by[s.cls].push_back(&s);

    std::vector<ClassModel> models(n);
    std::vector<Eigen::VectorXd> lambda(n);
    std::vector<Eigen::MatrixXd> axes(n);
    std::vector<double> minor(n, 0.0);
    double minorSum = 0;
    int minorCount = 0;
    for (size_t c = 0; c < n; ++c) {
        const auto& ss = by[c];
        ClassModel& m = models[c];
        m.samples = static_cast<int>(ss.size());
        if (ss.size() < 3) continue;
        Eigen::VectorXd mu = Eigen::VectorXd::Zero(kDim);
        for (const Sample* s : ss)
            for (int i = 0; i < kDim; ++i)
                mu[i] += s->f[i];
        mu /= static_cast<double>(ss.size());
        Eigen::MatrixXd cov = Eigen::MatrixXd::Zero(kDim, kDim);
        Eigen::VectorXd d(kDim);
        for (const Sample* s : ss) {
            for (int i = 0; i < kDim; ++i)
                d[i] = s->f[i] - mu[i];
            cov.selfadjointView<Eigen::Lower>().rankUpdate(d);
        }
        cov = cov.selfadjointView<Eigen::Lower>();
        cov /= static_cast<double>(ss.size());
        if (ss.size() < 4 * kDim) cov += (0.01 * cov.trace() / kDim) * Eigen::MatrixXd::Identity(kDim, kDim);
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(cov);
        const Eigen::VectorXd ev = es.eigenvalues();  // ascending
        lambda[c] = ev.tail(kAxes).reverse();
        axes[c] = es.eigenvectors().rightCols(kAxes).rowwise().reverse();
        minor[c] = ev.head(kDim - kAxes).mean();
        minorSum += minor[c];
        ++minorCount;
        for (int i = 0; i < kDim; ++i)
            m.mean[i] = toByte(mu[i]);

        // Shape models: median and spread of each shape parameter, in each pass.
        // Second-pass models from the lines measured against the x-height, when there are enough.
        size_t small0 = 0;
        for (const Sample* s : ss)
            small0 += s->has0 && s->small0;
        const bool pooled = c < settings.pooledShapes.size() && settings.pooledShapes[c];
        const bool chosen =
            settings.smallLineClasses.empty() || (c < settings.smallLineClasses.size() && settings.smallLineClasses[c]);
        const bool smallOnly = settings.smallLineShapes && chosen && !pooled && !defs[c].italic && small0 >= 8;
        auto shapeModel = [&](bool second, std::array<uint8_t, 8>& out) {
            for (int p = 0; p < 4; ++p) {
                std::vector<double> v;
                for (const Sample* s : ss)
                    if (!second || (s->has0 && (!smallOnly || s->small0)))
                        v.push_back(second ? s->shape0[p] : s->shape[p]);
                const auto [med, mad] = robust(v);
                double sigma = std::max(mad, 2.0);
                if (c < settings.spreadFloors.size()) sigma = std::max(sigma, settings.spreadFloors[c][p]);
                const bool clamped = settings.clampedClasses.empty()
                                         ? chosen
                                         : c < settings.clampedClasses.size() && settings.clampedClasses[c];
                if (settings.clampedSpread && !pooled && clamped) sigma = std::max(sigma, openSideSpread(v, med));
                const double scale = pooled && settings.pairShapeScale > 0             ? settings.pairShapeScale
                                     : defs[c].italic && settings.italicShapeScale > 0 ? settings.italicShapeScale
                                                                                       : settings.shapeScale;
                const bool across = p == 0 || p == 3;  // aspect and width
                const double used = across && !pooled && !defs[c].italic && settings.widthShapeScale > 0
                                        ? settings.widthShapeScale
                                        : scale;
                const long w = sigma > 24.0 ? 0 : std::clamp(std::lround(used / sigma), 0L, 128L);
                out[2 * p] = static_cast<uint8_t>(w);
                out[2 * p + 1] = toByte(med);
            }
        };
        shapeModel(false, m.shape);
        size_t with0 = 0;
        for (const Sample* s : ss)
            with0 += s->has0;
        if (with0 >= 3 && 2 * with0 >= ss.size()) {
            shapeModel(true, m.shape0);
        } else {
            m.shape0 = m.shape;
        }
        std::vector<double> wem;
        for (const Sample* s : ss)
            wem.push_back(s->wem);
        m.wide = robust(wem).first >= 70.0;
        m.valid = true;
    }
    const double h2 = h2Given && *h2Given > 0 ? *h2Given : (minorCount ? settings.beta * minorSum / minorCount : 1.0);
    if (h2Given) *h2Given = h2;
    for (size_t c = 0; c < n; ++c) {
        ClassModel& m = models[c];
        if (!m.valid) continue;
        for (int a = 0; a < kAxes; ++a) {
            // Deterministic sign: the largest component positive.
            Eigen::Index arg = 0;
            axes[c].col(a).cwiseAbs().maxCoeff(&arg);
            const double sign = axes[c](arg, a) < 0 ? -1.0 : 1.0;
            for (int i = 0; i < kDim; ++i) {
                m.axes[a * kDim + i] =
                    static_cast<int8_t>(std::clamp(std::lround(128.0 * sign * axes[c](i, a)), -128L, 127L));
            }
            const double l = lambda[c][a];
            m.weight[a] = l <= h2 ? 0 : static_cast<uint8_t>(std::clamp(std::lround(128.0 * (1.0 - h2 / l)), 0L, 127L));
        }
    }
    return models;
}

std::vector<uint8_t> firstStageOrder(const std::vector<Sample>& train, size_t classes)
{
    std::vector<std::array<double, kFeatures>> sum(classes), sq(classes);
    std::vector<double> count(classes, 0);
    for (auto& a : sum)
        a.fill(0);
    for (auto& a : sq)
        a.fill(0);
    for (const Sample& s : train) {
        count[s.cls] += 1;
        for (int i = 0; i < kFeatures; ++i) {
            sum[s.cls][i] += s.f[i];
            sq[s.cls][i] += double(s.f[i]) * s.f[i];
        }
    }
    std::vector<std::pair<double, int>> ratio;
    for (int i = 0; i < kDim; ++i) {
        double within = 0, mean = 0, meanSq = 0;
        int used = 0;
        for (size_t c = 0; c < classes; ++c) {
            if (count[c] < 2) continue;
            const double m = sum[c][i] / count[c];
            within += sq[c][i] / count[c] - m * m;
            mean += m;
            meanSq += m * m;
            ++used;
        }
        if (used == 0) {
            ratio.push_back({0.0, i});
            continue;
        }
        mean /= used;
        const double between = meanSq / used - mean * mean;
        ratio.push_back({between / (within / used + 1.0), i});
    }
    std::stable_sort(ratio.begin(), ratio.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<uint8_t> order;
    for (auto& r : ratio)
        order.push_back(static_cast<uint8_t>(r.second));
    return order;
}

int32_t secondStageDistance(const ClassModel& m, const uint8_t* f)
{
    int32_t w = 0;
    int32_t d[kDim];
    for (int i = 0; i < kDim; ++i) {
        d[i] = f[i] - m.mean[i];
        w += d[i] * d[i];
    }
    for (int a = 0; a < kAxes; ++a) {
        int32_t P = 0;
        for (int i = 0; i < kDim; ++i)
            P += m.axes[a * kDim + i] * d[i];
        const int64_t p = std::clamp(P / 128, -2900, 2900);
        w -= static_cast<int32_t>((p * p * m.weight[a]) >> 7);
    }
    return w;
}

std::array<uint32_t, 512> rankTable(std::vector<int32_t> genuine, double scale, double knee, double slope)
{
    std::array<uint32_t, 512> t{};
    if (genuine.empty()) genuine.push_back(1000);
    std::sort(genuine.begin(), genuine.end());
    const size_t n = genuine.size();
    auto quantile = [&](double p) {
        const double pos = p * (n - 1);
        const size_t lo = static_cast<size_t>(pos);
        const size_t hi = std::min(lo + 1, n - 1);
        return genuine[lo] + (pos - lo) * (genuine[hi] - genuine[lo]);
    };
    // Exponential tail beyond the 98th percentile.
    const double w98 = quantile(0.98);
    double excess = 0;
    int tail = 0;
    for (int32_t w : genuine) {
        if (w > w98) {
            excess += w - w98;
            ++tail;
        }
    }
    const double theta = tail ? std::max(excess / tail, 1.0) : std::max(w98 * 0.1, 1.0);
    const double empiricalLimit = 1.0 - 20.0 / static_cast<double>(n);
    int64_t prev = 0;
    for (int r = 1; r < 512; ++r) {
        const double at = r <= knee ? r : knee + (r - knee) / slope;
        const double p = 1.0 - std::exp(-at / scale);
        double w = p <= empiricalLimit ? quantile(p) : w98 + theta * std::log(0.02 / (1.0 - p));
        int64_t v = std::llround(std::max(w, 0.0));
        v = std::max<int64_t>(v, prev + 1);
        v = std::min<int64_t>(v, 0x7FFFFFFF - 512 + r);
        t[r] = static_cast<uint32_t>(v);
        prev = v;
    }
    t[0] = t[1];
    return t;
}

}  // namespace vantrel::train
