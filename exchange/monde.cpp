/*
 * Scales one axis of a plot. setDelta works in long double from mini and maxi and derives the tick
 * step, the first tick, a power-of-a-thousand exponent and the number of digits shown. It uses
 * log10Exact so that exact powers of ten fall in the right decade. graduationPossible tells
 * whether a usable step was found. NomAxe builds the axis title with a prefix matching the
 * exponent, PosWindow maps a value to a pixel through a and b, and chercheMinmax and
 * etendueDonnees find the range of the first n samples with a margin.
 */
#include "exchange/monde.h"

#include "base/utilitaires.h"

#include <cmath>

namespace {
using etendu = long double; // 64-bit mantissa on the targets the program runs on

etendu puissance10(int n) {
    return std::pow(etendu(10), etendu(n));
}

// Integer part, plus one when the fraction is positive.
etendu plafond(etendu x) {
    const etendu t = std::trunc(x);
    return x - t > 0 ? t + 1 : t;
}

// log10 that gives exact integers for exact powers of ten.
etendu log10Exact(etendu x) {
    const etendu l = std::log10(x);
    const etendu r = std::round(l);
    // log10(1000) may come out just below 3. Rounding, then checking that 10^3 equals 1000,
    // returns exactly 3, so the floor in setDelta gives 3 rather than 2.
    return (std::fabs(l - r) < 1e-15L && puissance10(int(r)) == x) ? r : l;
}
} // namespace

void Tmonde::SetMinMax(double x1, double x2) {
    OrdonneMinMax(x1, x2);
    mini = x1;
    maxi = x2;
}

bool Tmonde::graduationPossible() const {
    // Returns false after setDelta has met an empty, inverted or non-finite range, since that case
    // sets deltaAxe to 0.
    return std::isfinite(deltaAxe) && deltaAxe > 0 && std::isfinite(exposant) && exposant > 0;
}

void Tmonde::setDelta() {
    const etendu A = std::max(std::fabs(etendu(mini)), std::fabs(etendu(maxi)));
    // A unit of seconds with a bound larger than 900 in size marks the axis as a date-time axis.
    axeDateTime = Unite == QLatin1String("s") && A > 900;
    const etendu etendue = etendu(maxi) - etendu(mini);
    // An empty or inverted range gets no step, three digits and a first tick at mini.
    if (!(etendue > 0) || !std::isfinite(etendue) || !std::isfinite(A)) {
        deltaAxe = 0;
        exposant = 1;
        pointDebut = mini;
        NbreChiffres = 3;
        return;
    }
    const int c = int(std::floor(log10Exact(etendue)));
    // r is the range scaled into its decade: 7.3 gives c = 0 and r = 7.3, while 3200 gives c = 3
    // and r = 3.2.
    const double r = double(etendue * puissance10(-c));
    static constexpr double pas[] = {0.1, 0.2, 0.5, 1, 2, 5};
    double s = 5;
    for (int i = 0; i < 5; ++i) {
        // The first step that leaves fewer than ten ticks is taken. r = 7.3 fails 0.1, 0.2 and 0.5
        // (73, 36.5 and 14.6 ticks) and takes 1; r = 3.2 takes 0.5 (6.4 ticks).
        if (etendu(r) / etendu(pas[i]) < 10) {
            s = pas[i];
            break;
        }
    }
    deltaAxe = double(etendu(s) * puissance10(c));
    NbreChiffres = quint8(int(std::ceil(log10Exact(A))) - int(std::floor(log10Exact(deltaAxe))));
    // The first tick is the smallest multiple of the step not below mini: mini = -0.7 with step
    // 0.5 gives -1.4, raised to -1, so -0.5.
    pointDebut = double(plafond(etendu(mini) / etendu(deltaAxe)) * etendu(deltaAxe));
    const int q = int(std::floor(c / 3.0));
    // The exponent is the power of a thousand at or below the range's decade, so c = 4 gives 1000
    // and c = -2 gives 0.001.
    exposant = double(puissance10(3 * q));
    const int d = int(std::ceil(log10Exact(A / etendu(exposant))));
    if (quint8(d) > NbreChiffres) NbreChiffres = quint8(d);
    // Whatever the sums gave, either 3 or 4 digits are shown.
    NbreChiffres = std::clamp<quint8>(NbreChiffres, 3, 4);
}

QString Tmonde::FormatAxe(double x) const {
    return FormatGeneral(x, NbreChiffres, 1, separateurDecimal());
}

QString Tmonde::NomAxe(double puissance) const {
    if (Unite.isEmpty()) return Nom;
    // k counts thousands in the exponent: 1000 gives 1 and 0.001 gives -1.
    int k = int(std::lround(std::log10(puissance) / 3));
    QString R = Unite;
    const QChar premier = R.front();
    const int decalage = premier == QLatin1Char('m')   ? -1
                         : premier == QLatin1Char('M') ? 2
                         : premier == QChar(0xB5)      ? -2
                         : premier == QLatin1Char('k') ? 1
                                                       : 0;
    // A one-letter unit such as "m" stays whole. A longer one loses its prefix and shifts k, so
    // "mV" with exponent 1000 gives k = 0 and "(V)".
    if (decalage != 0 && R.size() > 1) {
        R.remove(0, 1);
        k += decalage;
    }
    // Indexed by k + 3. The '?' at k = 0 is never used, because that case returns first.
    static const QString prefixes = QStringLiteral("nµm?kM"); // k = -3 .. 2
    if (k == 0) return Nom + QLatin1Char('(') + R + QLatin1Char(')');
    // Outside the table the unit is shown as it is.
    if (k < -3 || k > 2) return Nom + QLatin1Char('(') + Unite + QLatin1Char(')');
    return Nom + QLatin1Char('(') + prefixes.at(k + 3) + R + QLatin1Char(')');
}

qint32 Tmonde::PosWindow(double x) const {
    // A missing value maps to -1.
    if (estNaN(x)) return -1;
    const double p = std::nearbyint(a * x + b);
    // Positions are held within ±1e9. Because the test is negated, a NaN from a*x + b also goes to
    // the low bound.
    if (!(p > -1e9)) return -1000000000;
    if (p > 1e9) return 1000000000;
    return qint32(p);
}

void Tmonde::chercheMinmax(int n, double& ymin, double& ymax) const {
    // At least one sample is read, starting from valeur[0]. A NaN at the start is replaced by the
    // next value.
    n = std::clamp(n, 1, int(valeur.size()));
    ymin = ymax = valeur[0];
    for (int i = 1; i < n; ++i) {
        if (valeur[i] < ymin || estNaN(ymin))
            ymin = valeur[i];
        else if (valeur[i] > ymax)
            ymax = valeur[i];
    }
    // Adds a margin of a fiftieth of the axis and clips the result to the axis: mini 0, maxi 100
    // and data from 10 to 40 give 8 to 42.
    const double m = (maxi - mini) / 50;
    ymin = std::max(ymin - m, mini);
    ymax = std::min(ymax + m, maxi);
}

bool Tmonde::etendueDonnees(int n, double& bas, double& haut) const {
    n = std::clamp(n, 0, int(valeur.size()));
    bool trouve = false;
    for (int i = 0; i < n; ++i) {
        const double y = valeur[i];
        // Infinite and NaN samples are skipped. With none left, the call returns false and leaves
        // bas and haut as they were.
        if (!std::isfinite(y)) continue;
        if (!trouve || y < bas) bas = y;
        if (!trouve || y > haut) haut = y;
        trouve = true;
    }
    if (!trouve) return false;
    // Flat data gets a margin of a tenth of its size, at least 1e-6: samples all equal to 5 give
    // 4.5 to 5.5.
    const double marge = haut > bas ? (haut - bas) / 50 : std::max(std::fabs(bas) / 10, 1e-6);
    bas -= marge;
    haut += marge;
    return true;
}
