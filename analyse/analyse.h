#pragma once

#include <QString>
#include <optional>
#include <span>
#include <vector>

// Analysis of a curve given by its samples (abscissas in increasing order; pairs with a NaN are
// left out). Pure functions: the window, the engine and `telmira --analyse` share them.

// The abscissa of the steepest slope and the curve's ordinate there.
struct TPointEquivalence {
    double x = 0;
    double y = 0;
    // dY/dX at that point (negative on a falling curve).
    double pente = 0;
};

// The steepest step: the derivative of the samples, taken between neighbours, is largest in
// absolute value between two samples; a parabola through that value and its two neighbours
// (at the middles of their intervals) places the extreme between samples. None when fewer
// than four samples or no step stands out (the steepest slope is under three times the mean).
std::optional<TPointEquivalence> PointEquivalence(std::span<const double> x,
                                                  std::span<const double> y);

// The half-equivalence point of a weak acid or base: the ordinate at half the equivalence
// abscissa, when the curve has a buffer plateau there (its slope at half-equivalence under half
// its slope at the start). None for a strong acid or base.
std::optional<TPointEquivalence> DemiEquivalence(std::span<const double> x,
                                                 std::span<const double> y, double xE);

// The ordinate at x by linear interpolation between samples; NaN outside them.
double Interpole(std::span<const double> x, std::span<const double> y, double x0);

// Least-squares line y = pente × x + ordonnee.
struct TDroite {
    double pente = 0;
    double ordonnee = 0;
    double r2 = 0;
    int n = 0;
};

// Over the samples with xmin ≤ x ≤ xmax (either order); none under two samples or for a
// vertical set.
std::optional<TDroite> AjustementLineaire(std::span<const double> x, std::span<const double> y,
                                          double xmin, double xmax);
// The tangent at x0: a line fitted on the `cote` samples each side of the nearest one.
std::optional<TDroite> Tangente(std::span<const double> x, std::span<const double> y, double x0,
                                int cote = 2);

// dY/dX at every sample: centred between its neighbours, one-sided at the ends; NaN where an
// interval is empty.
std::vector<double> Derivee(std::span<const double> x, std::span<const double> y);

// The slope's unit: the ordinate's over the abscissa's ("pH/mL", "mS/s"; "1/s" without an
// ordinate unit).
QString UnitePente(const QString& uniteY, const QString& uniteX);

// French texts, with the given decimal mark and four significant digits.
QString TexteEquivalence(const TPointEquivalence& p, const QString& nomX, const QString& uniteX,
                         const QString& nomY, const QString& uniteY, QChar separateur);
QString TexteDemiEquivalence(const TPointEquivalence& p, const QString& nomX, const QString& uniteX,
                             const QString& nomY, const QString& uniteY, QChar separateur);
QString TexteDroite(const TDroite& d, const QString& nomY, const QString& uniteY,
                    const QString& uniteX, QChar separateur);

// A result kept on the plot until removed: a vertical line (equivalence) or a fitted line
// between two abscissas, with its text, drawn in the colour of its channel.
struct TTraceAnalyse {
    enum Genre { verticale, droite } genre = verticale;
    int voie = 0;
    double x = 0;
    double y = 0;
    double x1 = 0, x2 = 0;
    TDroite ligne;
    QString texte;
};
