/*
 * Numerical analysis of sampled curves. Every public function first passes its spans through
 * Valides, which keeps only the pairs free of NaN, and then works on those aligned vectors;
 * Derivee is the one exception. Interpole gives the linear interpolation that the equivalence and
 * half-equivalence searches reuse. AjustementLineaire does the least-squares fit, Tangente narrows
 * it to a few samples around one abscissa, and DemiEquivalence relies on Tangente in turn. The
 * Texte functions turn results into French lines with a decimal mark chosen by the caller.
 */
#include "analyse/analyse.h"

#include "base/utilitaires.h"

#include <algorithm>
#include <cmath>

namespace {
// Two vectors of equal length; index i in each belongs to the same sample.
struct Points {
    std::vector<double> x, y;
};

// The pairs without NaN.
Points Valides(std::span<const double> x, std::span<const double> y) {
    Points p;
    // Only the common length is scanned, so extra values in the longer span are ignored; reserving
    // that length covers the case where no pair is dropped.
    const std::size_t n = std::min(x.size(), y.size());
    p.x.reserve(n);
    p.y.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!estNaN(x[i]) && !estNaN(y[i])) {
            p.x.push_back(x[i]);
            p.y.push_back(y[i]);
        }
    return p;
}

// Two decimals as on a burette's scale and a pH meter's display ("19,98 mL", "7,02"); four
// significant digits for the very small or large.
QString Lecture(double v, QChar separateur) {
    const double a = std::abs(v);
    // Fixed two-decimal form would print 0,00 for tiny values and long strings for huge ones, so
    // those go to the general format. Example with ',': 19.98 gives "19,98".
    if (a < 0.1 || a >= 1e5) return FormatGeneral(v, 4, 2, separateur);
    // QString::number always writes '.', which is swapped here for the requested mark.
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), separateur);
}

QString Nombre(double v, QChar separateur) {
    return FormatGeneral(v, 4, 2, separateur);
}

QString AvecUnite(double v, const QString& unite, QChar separateur) {
    // With no unit, no trailing space is added.
    return unite.isEmpty() ? Nombre(v, separateur)
                           : Nombre(v, separateur) + QLatin1Char(' ') + unite;
}
QString LectureUnite(double v, const QString& unite, QChar separateur) {
    return unite.isEmpty() ? Lecture(v, separateur)
                           : Lecture(v, separateur) + QLatin1Char(' ') + unite;
}
} // namespace

double Interpole(std::span<const double> x, std::span<const double> y, double x0) {
    const Points p = Valides(x, y);
    // The first interval that holds x0 wins; a product of the two distances that is zero or
    // negative means x0 lies between the ends or on one, so decreasing abscissas work too.
    // Example: x 1 and 3, y 10 and 20, x0 = 2 gives 10 + 10 × 1/2 = 15.
    for (std::size_t i = 1; i < p.x.size(); ++i) {
        const double x1 = p.x[i - 1], x2 = p.x[i];
        if ((x0 - x1) * (x0 - x2) > 0) continue;
        // Two equal abscissas would divide by zero; the later sample's ordinate is returned.
        if (x1 == x2) return p.y[i];
        return p.y[i - 1] + (p.y[i] - p.y[i - 1]) * (x0 - x1) / (x2 - x1);
    }
    // With one point the loop never runs, so only an exact match gives a value. No points, or x0
    // outside every interval, gives NaN.
    return p.x.size() == 1 && p.x[0] == x0 ? p.y[0] : NaN;
}

std::optional<TPointEquivalence> PointEquivalence(std::span<const double> x,
                                                  std::span<const double> y) {
    const Points p = Valides(x, y);
    // Fewer than four valid samples cannot yield the three slopes the parabola needs.
    if (p.x.size() < 4) return std::nullopt;
    // Slopes between neighbours, placed at the middle of their interval.
    std::vector<double> m, d;
    for (std::size_t i = 1; i < p.x.size(); ++i) {
        const double dx = p.x[i] - p.x[i - 1];
        // Repeated abscissas are skipped, so m and d can hold fewer than p.x.size() − 1 entries.
        // That is why the count is checked again below.
        if (dx == 0) continue;
        m.push_back((p.x[i] + p.x[i - 1]) / 2);
        d.push_back((p.y[i] - p.y[i - 1]) / dx);
    }
    if (d.size() < 3) return std::nullopt;
    std::size_t k = 0;
    double somme = 0;
    // Strict comparison keeps the first slope among equals. The same pass sums the absolute slopes
    // for the mean.
    for (std::size_t i = 0; i < d.size(); ++i) {
        somme += std::abs(d[i]);
        if (std::abs(d[i]) > std::abs(d[k])) k = i;
    }
    const double moyenne = somme / double(d.size());
    // Example: slopes 1, 1, 10, 1 give a mean of 3.25, and 10 ≥ 9.75, so the step is kept; slopes
    // 1, 1, 5, 1 give a mean of 2, and 5 < 6, so there is none. A flat curve (all slopes zero) is
    // also rejected.
    if (std::abs(d[k]) == 0 || std::abs(d[k]) < 3 * moyenne) return std::nullopt;
    double xE = m[k];
    double pente = d[k];
    // The parabola is fitted only when the steepest slope has a neighbour on each side; at either
    // end the middle of its interval is kept.
    if (k > 0 && k + 1 < d.size()) {
        // Vertex of the parabola through the three slopes (unequal spacing allowed).
        const double x0 = m[k - 1], x1 = m[k], x2 = m[k + 1];
        const double y0 = d[k - 1], y1 = d[k], y2 = d[k + 1];
        // a and b come from divided differences, so the parabola is d = a·m² + b·m + c and its
        // vertex lies at −b/2a.
        const double a = ((y2 - y1) / (x2 - x1) - (y1 - y0) / (x1 - x0)) / (x2 - x0);
        const double b = (y1 - y0) / (x1 - x0) - a * (x0 + x1);
        if (a != 0) {
            const double sommet = -b / (2 * a);
            // A vertex outside the three middles (a nearly straight run of slopes) is ignored, and
            // the middle of the steepest interval stands.
            if (sommet >= x0 && sommet <= x2) {
                xE = sommet;
                // c is recovered from the first point as y0 − (a·x0 + b)·x0, so the slope reported
                // is the parabola's value at its vertex.
                pente = (a * sommet + b) * sommet + (y0 - (a * x0 + b) * x0);
            }
        }
    }
    // The ordinate is interpolated on the samples themselves at xE, not on the slopes.
    return TPointEquivalence{xE, Interpole(p.x, p.y, xE), pente};
}

std::optional<TPointEquivalence> DemiEquivalence(std::span<const double> x,
                                                 std::span<const double> y, double xE) {
    const Points p = Valides(x, y);
    if (p.x.size() < 4) return std::nullopt;
    const double x0 = p.x.front();
    // xDemi is halfway from the first valid sample to xE. dix is a tenth of that span, over which
    // the starting slope is measured.
    const double xDemi = x0 + (xE - x0) / 2;
    const double dix = (xE - x0) / 10;
    const double y0 = Interpole(p.x, p.y, x0), y1 = Interpole(p.x, p.y, x0 + dix);
    const auto tangente = Tangente(p.x, p.y, xDemi);
    // dix ≤ 0 rejects an xE at or before the first sample.
    if (dix <= 0 || estNaN(y0) || estNaN(y1) || !tangente) return std::nullopt;
    // Example: y rising from 3 to 4 over dix = 1 gives penteDebut = 1. A tangent slope of 0.3
    // keeps the point, while 0.6 rejects it.
    const double penteDebut = std::abs(y1 - y0) / dix;
    if (std::abs(tangente->pente) >= 0.5 * penteDebut) return std::nullopt;
    return TPointEquivalence{xDemi, Interpole(p.x, p.y, xDemi), tangente->pente};
}

std::optional<TDroite> AjustementLineaire(std::span<const double> x, std::span<const double> y,
                                          double xmin, double xmax) {
    if (xmin > xmax) std::swap(xmin, xmax);
    const Points p = Valides(x, y);
    // Sums about the first point, to keep precision on large abscissas (times of day).
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    int n = 0;
    double ox = 0, oy = 0;
    for (std::size_t i = 0; i < p.x.size(); ++i) {
        if (p.x[i] < xmin || p.x[i] > xmax) continue;
        // Sums are taken from the first sample inside the window, which limits the cancellation in
        // sxx − sx²/n when abscissas are large.
        if (n == 0) ox = p.x[i], oy = p.y[i];
        const double u = p.x[i] - ox, v = p.y[i] - oy;
        sx += u, sy += v, sxx += u * u, sxy += u * v, syy += v * v;
        ++n;
    }
    if (n < 2) return std::nullopt;
    // These are n times the variances and the covariance. vx ≤ 0 means every abscissa in the
    // window is equal, so no line can be fitted.
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n, cxy = sxy - sx * sy / n;
    if (vx <= 0) return std::nullopt;
    TDroite d;
    d.n = n;
    d.pente = cxy / vx;
    // The intercept is the mean ordinate minus slope × mean abscissa, each mean shifted back by
    // its origin.
    d.ordonnee = oy + sy / n - d.pente * (ox + sx / n);
    // A horizontal set has vy = 0 and is given r² = 1 rather than a division by zero.
    d.r2 = vy > 0 ? cxy * cxy / (vx * vy) : 1;
    return d;
}

std::optional<TDroite> Tangente(std::span<const double> x, std::span<const double> y, double x0,
                                int cote) {
    const Points p = Valides(x, y);
    if (p.x.size() < 2) return std::nullopt;
    // Nearest valid sample to x0; on a tie the first one is kept.
    std::size_t proche = 0;
    for (std::size_t i = 1; i < p.x.size(); ++i)
        if (std::abs(p.x[i] - x0) < std::abs(p.x[proche] - x0)) proche = i;
    // The window is clamped at both ends of the array. Example: cote 2 with the nearest sample at
    // index 1 gives indices 0 to 3.
    const std::size_t debut = proche >= std::size_t(cote) ? proche - std::size_t(cote) : 0;
    const std::size_t fin = std::min(p.x.size() - 1, proche + std::size_t(cote));
    // With increasing abscissas, the range from p.x[debut] to p.x[fin] holds exactly the window's
    // samples.
    return AjustementLineaire(p.x, p.y, p.x[debut], p.x[fin]);
}

std::vector<double> Derivee(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<double> d(n, NaN);
    for (std::size_t i = 0; i < n; ++i) {
        // Inner samples use both neighbours, the first a forward difference and the last a
        // backward one. A single sample has b == a and stays NaN, and NaN values are not filtered
        // out, so they carry into their neighbours' slopes.
        const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
        if (b > a && x[b] != x[a]) d[i] = (y[b] - y[a]) / (x[b] - x[a]);
    }
    return d;
}

QString UnitePente(const QString& uniteY, const QString& uniteX) {
    // Examples: "pH", "mL" gives "pH/mL"; "", "s" gives "1/s"; "pH", "" gives "pH".
    if (uniteX.isEmpty()) return uniteY;
    return (uniteY.isEmpty() ? QStringLiteral("1") : uniteY) + QLatin1Char('/') + uniteX;
}

QString TexteEquivalence(const TPointEquivalence& p, const QString& nomX, const QString& uniteX,
                         const QString& nomY, const QString& uniteY, QChar separateur) {
    // Example: "V_E = 19,98 mL ; pH_E = 7,02".
    return nomX + QStringLiteral("_E = ") + LectureUnite(p.x, uniteX, separateur) +
           QStringLiteral(" ; ") + nomY + QStringLiteral("_E = ") +
           LectureUnite(p.y, uniteY, separateur);
}

QString TexteDemiEquivalence(const TPointEquivalence& p, const QString& nomX, const QString& uniteX,
                             const QString& nomY, const QString& uniteY, QChar separateur) {
    return nomX + QStringLiteral("_E/2 = ") + LectureUnite(p.x, uniteX, separateur) +
           QStringLiteral(" ; ") + nomY + QStringLiteral(" = ") +
           LectureUnite(p.y, uniteY, separateur);
}

QString TexteDroite(const TDroite& d, const QString& nomY, const QString& uniteY,
                    const QString& uniteX, QChar separateur) {
    // r² is given one more significant digit than the slope and the intercept.
    return nomY + QStringLiteral(" : pente = ") +
           AvecUnite(d.pente, UnitePente(uniteY, uniteX), separateur) +
           QStringLiteral(" ; ordonnée à l'origine = ") +
           AvecUnite(d.ordonnee, uniteY, separateur) + QStringLiteral(" ; r² = ") +
           FormatGeneral(d.r2, 5, 2, separateur);
}
