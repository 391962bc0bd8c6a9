/*
 * Draws the plot of a sample store onto the QImage Canvas, or onto a caller's painter for pages
 * that leave the program. A full redraw (DrawG) runs prepareCadre, which measures the margins from
 * the font, sets LimiteCourbe, clears the window and maps values to pixels. It then draws the
 * axes, the references and the curves, then the cursor crosses, the markers and the analyses. The
 * state shared by every helper is peintre_: while it is set, dessine draws on it directly.
 * Otherwise dessine opens its own painter on Canvas and reports the changed zone through
 * surfaceModifiee. ecrit, crayon and carre dereference peintre_, so they run only inside such a
 * drawing. The incremental drawings (TracePoint, TraceRepere, TraceCurseurs) rely on the mappings
 * a previous redraw computed.
 */
#include "display/graphe.h"

#include "display/tracedirect.h"

#include "base/utilitaires.h"
#include "settings/duree.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <array>
#include <cmath>
#include <vector>

namespace {
// Grey is used for the X axis, its grid and the default text; blue is used for the markers.
const QColor gris(128, 128, 128);
const QColor bleu(0, 0, 255);

// Beyond this a pixel is taken as an overflow: the arithmetic of the squares stays in range.
constexpr double pixelMax = 1 << 30;
// A graduation loop never runs longer than this, whatever the rounding of its steps.
constexpr int passesMax = 1000;

// Calls f(t) for each graduation of m, from the first one up to the maximum; f may snap t
// (a value next to zero becomes 0) and the next graduations follow from there.
template <class F> void pourChaqueGraduation(const Tmonde& m, F&& f) {
    // An axis that refuses graduations gets none at all.
    if (!m.graduationPossible()) return;
    double t = m.pointDebut;
    int passes = 0;
    // f runs at least once, at pointDebut. With a deltaAxe of zero, t never grows and the loop
    // stops after 1000 calls of f.
    do {
        // f takes t by reference, so a snapped value becomes the base of every following step.
        f(t);
        t += m.deltaAxe;
    } while (t < m.maxi && ++passes < passesMax);
}

// Pixel of a value on an axis: -1 for NaN; false when the mapping fails.
bool pixel(const Tmonde& m, double valeur, int& p) {
    // A NaN is a missing sample, not a failure: it gets -1 yet succeeds.
    if (estNaN(valeur)) {
        p = -1;
        return true;
    }
    // Linear map rounded to the nearest pixel; with a = 2 and b = 10, the value 3.4 gives 16.8,
    // then 17.
    const double r = std::nearbyint(m.a * valeur + m.b);
    if (!std::isfinite(r) || std::fabs(r) > pixelMax) {
        p = -1;
        return false;
    }
    p = int(r);
    return true;
}

// A sample drawn: it has a value and a pixel on both axes.
bool pointTrace(const QPoint& p) {
    return p.x() != -1 && p.y() != -1;
}

// Ignores the success flag: both NaN and a failed mapping give -1.
int pixelAxe(const Tmonde& m, double valeur) {
    int p = -1;
    pixel(m, valeur, p);
    return p;
}

// The prefix shift a unit's first letter gives, as the axis title reads it.
int decalagePrefixe(const QString& unite) {
    // A one-character unit carries no prefix, so "m" alone shifts nothing.
    if (unite.size() < 2) return 0;
    const QChar c = unite.front();
    // Shifts are counted in thousands: m is -1, k is 1, M is 2 and µ is -2.
    return c == QLatin1Char('m')   ? -1
           : c == QLatin1Char('M') ? 2
           : c == QChar(0xB5)      ? -2
           : c == QLatin1Char('k') ? 1
                                   : 0;
}

// Labels are divided by the axis' power of ten only when the title says so: a unitless
// axis or a prefix outside the table would otherwise show values a thousand times off.
bool labelsDivises(const Tmonde& m) {
    if (m.exposant == 1) return true;
    if (m.Unite.isEmpty()) return false;
    // k counts the thousands of the power of ten plus the unit's prefix. For example, 1e-3 with
    // "V" gives -1 and "mV" gives -2, both divided. 1e-9 with "µA" gives -5, so those labels stay
    // undivided.
    const int k = int(std::lround(std::log10(m.exposant) / 3)) + decalagePrefixe(m.Unite);
    return k >= -3 && k <= 2;
}

QString etiquetteNombre(const Tmonde& m, double t, bool divise) {
    if (divise) return m.FormatAxe(t / m.exposant);
    // Undivided labels need the digits of the integer part.
    const double A = std::max(std::fabs(m.mini), std::fabs(m.maxi));
    // The digits of the integer part of the largest bound: mini -250 and maxi 1200 give
    // floor(3.08) + 1 = 4, raised to NbreChiffres when that is larger.
    const int entiers = A >= 1 ? int(std::floor(std::log10(A))) + 1 : 0;
    return FormatGeneral(t, std::clamp(entiers, int(m.NbreChiffres), 15), 1, separateurDecimal());
}

// h:mm:ss of t seconds; hours go on counting past a day (time bases reach 34 h).
QString etiquetteHeure(double t) {
    // Rounded to whole seconds. NaN, infinity or a magnitude of 1e9 or more fails the test and
    // gives an empty label, so the qint32 cast stays in range.
    const double s = std::nearbyint(t);
    if (!(std::fabs(s) < 1e9)) return QString();
    const auto secondes = qint32(s);
    // FormatDuree only receives a non-negative count; the sign is written in front of its result.
    return secondes < 0 ? QLatin1Char('-') + FormatDuree(-secondes) : FormatDuree(secondes);
}

constexpr std::array<QRgb, Tgraphe::MaxVoies> couleurs{
    qRgb(0, 0, 255), qRgb(255, 0, 0),   qRgb(0, 128, 0),   qRgb(0, 0, 128), qRgb(255, 0, 255),
    qRgb(0, 255, 0), qRgb(0, 128, 128), qRgb(128, 0, 128), qRgb(0, 0, 0)};
} // namespace

QString Tgraphe::Etiquette(const Tmonde& m, double t) {
    // Date-time axes read h:mm:ss, all others read numbers.
    return m.axeDateTime ? etiquetteHeure(t) : etiquetteNombre(m, t, labelsDivises(m));
}

QString Tgraphe::TitreAxe(const Tmonde& m) {
    if (m.axeDateTime) return m.Nom;
    // The title gets the power of ten only when the labels are divided by it, so that title and
    // labels agree.
    return m.NomAxe(labelsDivises(m) ? m.exposant : 1);
}

QColor CouleurVoie(int v) {
    // A channel outside the table is drawn black.
    return v >= 0 && v < Tgraphe::MaxVoies ? QColor(couleurs[std::size_t(v)]) : QColor(Qt::black);
}

template <class F> void Tgraphe::dessine(F&& dessin, const QRect& zone) {
    // Nested call: the owner of the open painter reports the change, so surfaceModifiee is not
    // called here.
    if (peintre_) {
        dessin();
        return;
    }
    // Without a surface the drawing is dropped.
    if (!Canvas || Canvas->isNull()) return;
    {
        // The painter ends with this scope, before the window is told, so the window sees finished
        // pixels.
        QPainter p(Canvas);
        p.setFont(Police);
        peintre_ = &p;
        dessin();
        peintre_ = nullptr;
    }
    if (surfaceModifiee) surfaceModifiee(zone);
}

void Tgraphe::crayon(const QColor& couleur, Qt::PenStyle style, int largeur) {
    // Thin lines cover both ends; the cursor strokes keep their exact length.
    QPen pen(couleur, largeur, style, largeur > 1 ? Qt::FlatCap : Qt::SquareCap);
    peintre_->setPen(pen);
}

void Tgraphe::ecrit(int x, int y, const QString& texte) {
    // drawText places the baseline, so adding the ascent makes y the top of the text; the anchor
    // moves x by all or half of the width.
    const QFontMetrics fm = peintre_->fontMetrics();
    const int w = fm.horizontalAdvance(texte);
    if (ancre_ == ancreCentre) x -= w / 2;
    if (ancre_ == ancreDroite) x -= w;
    // The text colour is set only for the text; the previous pen comes back for the lines that
    // follow.
    const QPen avant = peintre_->pen();
    peintre_->setPen(couleurTexte_);
    peintre_->drawText(x, y + fm.ascent(), texte);
    peintre_->setPen(avant);
}

void Tgraphe::LineG(int x1, int y1, int x2, int y2) {
    // Going through dessine lets LineG work both inside an open painter and alone on Canvas.
    dessine([&] { peintre_->drawLine(x1, y1, x2, y2); });
}

void Tgraphe::carre(int xi, int yi) {
    // A missing sample sits at -1, off the plot: its square would show on the edge.
    if (xi == -1 || yi == -1) return;
    // The square's side is 2d+1 around the sample: with d = 1 it is 3×3.
    const int d = dimPoint;
    // Fills with the painter's current brush, which the caller sets to the channel colour.
    peintre_->fillRect(QRect(xi - d, yi - d, 2 * d + 1, 2 * d + 1), peintre_->brush());
}

void Tgraphe::CalculMonde() {
    const Trectangle& L = LimiteCourbe;
    // mini maps to Left and maxi to Right. With Left 40, Right 440, mini 0 and maxi 10, a is 40
    // and b is 40, so the value 5 lands on pixel 240.
    mondeX.a = double(L.Right - L.Left) / (mondeX.maxi - mondeX.mini);
    mondeX.b = L.Left - mondeX.mini * mondeX.a;
    // Points grow with the height: under 450 pixels d is 1, from 450 to 899 it is 2.
    dimPoint = (L.Bottom - L.Top) / 450 + 1;
    for (int i = 0; i < std::min(NbreVoies, MaxVoies); ++i) {
        Tmonde& m = mondeY[i];
        // a is negative for Y: mini lands on Bottom and maxi on Top.
        m.a = double(L.Top - L.Bottom) / (m.maxi - m.mini);
        m.b = L.Bottom - m.mini * m.a;
    }
}

void Tgraphe::WindowXY(double x, double y, int v, int& xi, int& yi) const {
    const bool okX = pixel(mondeX, x, xi);
    // Any failure sets both pixels to -1, so callers test a single case.
    const bool okY = v >= 0 && v < MaxVoies && pixel(mondeY[v], y, yi);
    if (!okX || !okY) xi = yi = -1;
}

void Tgraphe::MondeXY(int xi, int yi, int v, double& x, double& y) const {
    // Inverse of a·v + b; a division by a zero or non-finite scale falls to NaN below.
    x = (xi - mondeX.b) / mondeX.a;
    y = v >= 0 && v < MaxVoies ? (yi - mondeY[v].b) / mondeY[v].a : NaN;
    if (!std::isfinite(x) || !std::isfinite(y)) x = y = NaN;
}

void Tgraphe::DrawG() {
    if (!Canvas || Canvas->isNull()) return;
    // When the direct writer is valid, the curves are written into the pixels after the painter
    // ends; otherwise the painter draws them.
    TTraceDirect direct(*Canvas);
    {
        QPainter p(Canvas);
        p.setFont(Police);
        peintre_ = &p;
        prepareCadre(p);
        if (quadrillage) DrawAxis();
        TraceReferences();
        crayon(Qt::black);
        if (!direct.valide())
            for (int v = 0; v < std::min(NbreVoies, MaxVoies); ++v)
                TraceCourbe(v);
        peintre_ = nullptr;
    }
    // The curves straight into the pixels, between the painter's axes and its crosses.
    if (direct.valide())
        for (int v = 0; v < std::min(NbreVoies, MaxVoies); ++v)
            TraceCourbe(v, direct);
    // Runs after every channel is scaled (CalculMonde, EchelleCourbe) and before the crosses, so
    // that the crosses sit on the new scale.
    if (replaceCurseurs) replaceCurseurs();
    // A second painter for what lies above the curves. Its drawings find peintre_ set, so none of
    // them calls surfaceModifiee: the window shows the whole picture itself.
    QPainter p(Canvas);
    p.setFont(Police);
    peintre_ = &p;
    TraceCurseurs();
    for (const Trepere& r : ListeRepere)
        TraceRepere(r);
    TraceAnalyses();
    peintre_ = nullptr;
}

void Tgraphe::prepareCadre(QPainter& p) {
    const QFontMetrics fm = p.fontMetrics();
    // Margins follow the font: marge is half the width of an 'A', and the label bands are four
    // characters wide or one line high.
    largCarac = fm.horizontalAdvance(QLatin1Char('A'));
    hautCarac = fm.height();
    marge = largCarac / 2;
    LimiteCourbe = Trectangle::depuis(LimiteFenetre);
    LimiteCourbe.Left += marge + 4 * largCarac;
    LimiteCourbe.Bottom -= marge + hautCarac;
    LimiteCourbe.Top += marge + hautCarac;
    // The right band is kept only when a right axis exists.
    if (NbreVoies > 1) LimiteCourbe.Right -= marge + 4 * largCarac;
    couleurTexte_ = gris;
    p.fillRect(LimiteFenetre, Qt::white);
    // Comes last because the mappings need the LimiteCourbe set just above.
    CalculMonde();
}

void Tgraphe::DessineSur(QPainter& p) {
    // With peintre_ set to the caller's painter, every helper draws on it directly and notifies
    // nothing; save and restore leave the caller's state as it was.
    p.save();
    p.setFont(Police);
    peintre_ = &p;
    prepareCadre(p);
    if (quadrillage) DrawAxis();
    TraceReferences();
    // Paths and polylines instead of TraceCourbe, so the page keeps vector shapes.
    for (int v = 0; v < std::min(NbreVoies, MaxVoies); ++v)
        TraceChemin(v);
    for (const Trepere& r : ListeRepere)
        TraceRepere(r);
    TraceAnalyses();
    peintre_ = nullptr;
    p.restore();
}

void Tgraphe::TraceChemin(int v) {
    if (!courbeTracee(v)) return;
    const int n = EchelleCourbe(v);
    const Tmonde& m = mondeY[v];
    const QColor c = CouleurVoie(v);
    QPainterPath carres;
    // Overlapping squares stay filled.
    carres.setFillRule(Qt::WindingFill);
    // Starts with one empty run. A gap opens a new run only when the current one has points, so a
    // stretch of missing samples adds just one.
    QList<QPolygon> lignes(1);
    const int d = dimPoint;
    for (int i = 0; i < n; ++i) {
        int xi = -1, yi = -1;
        WindowXY(mondeX.valeur[std::size_t(i)], m.valeur[std::size_t(i)], v, xi, yi);
        if (xi == -1 || yi == -1) {
            if (!lignes.back().isEmpty()) lignes.append(QPolygon());
            continue;
        }
        carres.addRect(xi - d, yi - d, 2 * d + 1, 2 * d + 1);
        lignes.back().append(QPoint(xi, yi));
    }
    // All squares are filled at once, before the line, which is drawn on top.
    peintre_->fillPath(carres, c);
    if (!avecLigne) return;
    crayon(c);
    for (const QPolygon& l : std::as_const(lignes))
        if (l.size() > 1) peintre_->drawPolyline(l);
}

void Tgraphe::DrawAxis() {
    // Without channels there is no channel 0 for the left axis.
    if (NbreVoies <= 0) return;
    // One drawing for all the axes: a single painter and a single notification.
    dessine([this] {
        axeX();
        axeGauche();
        if (NbreVoies > 1) axeDroit();
        ancre_ = ancreGauche;
    });
}

void Tgraphe::axeX() {
    const Trectangle& L = LimiteCourbe;
    const Trectangle F = Trectangle::depuis(LimiteFenetre);
    // setDelta must precede the graduations: it gives pointDebut and deltaAxe.
    mondeX.setDelta();
    crayon(gris);
    couleurTexte_ = gris;
    const int xz = pixelAxe(mondeX, 0);
    // The zero line is drawn only strictly inside the plotting area; it is stroked dashed here and
    // dotted again after the labels.
    const bool zeroDedans = xz > L.Left && xz < L.Right;
    if (zeroDedans) {
        crayon(gris, Qt::DashLine);
        LineG(xz, L.Bottom, xz, L.Top);
    }
    crayon(gris);
    // The axis runs across the whole window width, and the two strokes below make its arrowhead.
    LineG(F.Left, L.Bottom, F.Right, L.Bottom);
    LineG(F.Right - 3 * marge, L.Bottom + marge, F.Right, L.Bottom);
    LineG(F.Right - 3 * marge, L.Bottom - marge, F.Right, L.Bottom);
    ancre_ = ancreCentre;
    crayon(gris, Qt::DotLine);
    pourChaqueGraduation(mondeX, [&](double& t) {
        const int xi = pixelAxe(mondeX, t);
        if (xi <= L.Left || xi >= L.Right) return;
        LineG(xi, L.Top, xi, L.Bottom);
        // A label is written only if it clears the left edge and leaves two characters of room
        // before the arrow.
        if (L.Left + marge < xi && xi < F.Right - 2 * largCarac) {
            // A sum of steps can land next to zero. With mini -1 and maxi 1, t = 1e-17 is under
            // 0.02 and becomes 0, and the next graduations follow from 0. Y axes snap at a
            // thousandth of the range.
            if (std::fabs(t) < (mondeX.maxi - mondeX.mini) / 100) t = 0;
            ecrit(xi, L.Bottom + marge, Etiquette(mondeX, t));
        }
    });
    ancre_ = ancreGauche;
    ecrit(F.Left + marge, L.Bottom + marge, TitreAxe(mondeX));
    if (zeroDedans) {
        crayon(gris, Qt::DotLine);
        LineG(xz, L.Bottom, xz, L.Top);
    }
}

void Tgraphe::axeGauche() {
    const Trectangle& L = LimiteCourbe;
    const Trectangle F = Trectangle::depuis(LimiteFenetre);
    // The left axis always shows channel 0.
    Tmonde& m = mondeY[0];
    const QColor c = CouleurVoie(0);
    m.setDelta();
    couleurTexte_ = c;
    ancre_ = ancreDroite;
    crayon(c);
    LineG(L.Left, L.Bottom, L.Left, L.Top);
    LineG(L.Left + marge, L.Top + 3 * marge, L.Left, L.Top);
    LineG(L.Left - marge, L.Top + 3 * marge, L.Left, L.Top);
    crayon(c, Qt::DotLine);
    pourChaqueGraduation(m, [&](double& t) {
        const int yi = pixelAxe(m, t);
        if (yi <= L.Top || yi >= L.Bottom) return;
        LineG(L.Left, yi, L.Right, yi);
        if (L.Top + marge < yi && yi < L.Bottom - marge) {
            if (std::fabs(t) < (m.maxi - m.mini) / 1000) t = 0;
            // Right-anchored just left of the axis and raised by marge to sit beside its grid
            // line.
            ecrit(L.Left - marge, yi - marge, Etiquette(m, t));
        }
    });
    ancre_ = ancreGauche;
    ecrit(F.Left + marge, F.Top + marge, TitreAxe(m));
    ligneZero(0);
}

void Tgraphe::axeDroit() {
    const Trectangle& L = LimiteCourbe;
    const Trectangle F = Trectangle::depuis(LimiteFenetre);
    // DrawAxis calls this only with two channels or more, so v is at least 1.
    const int v = VoieAxeDroit();
    Tmonde& m = mondeY[v];
    const QColor c = CouleurVoie(v);
    m.setDelta();
    couleurTexte_ = c;
    ancre_ = ancreGauche;
    crayon(c);
    LineG(L.Right, L.Bottom, L.Right, L.Top);
    LineG(L.Right + marge, L.Top + 3 * marge, L.Right, L.Top);
    LineG(L.Right - marge, L.Top + 3 * marge, L.Right, L.Top);
    // Only short ticks here: the grid lines come from the left axis.
    pourChaqueGraduation(m, [&](double& t) {
        const int yi = pixelAxe(m, t);
        if (yi <= L.Top || yi >= L.Bottom) return;
        LineG(L.Right, yi, L.Right - marge, yi);
        if (L.Top + marge < yi && yi < L.Bottom - marge) {
            if (std::fabs(t) < (m.maxi - m.mini) / 1000) t = 0;
            ecrit(L.Right + marge, yi - marge, Etiquette(m, t));
        }
    });
    const QString titre = TitreAxe(m);
    // The title is right-aligned so that it ends at L.Right + marge.
    ecrit(L.Right + marge - peintre_->fontMetrics().horizontalAdvance(titre), F.Top + marge, titre);
    ligneZero(v);
}

int Tgraphe::VoieAxeDroit() const {
    const int n = std::min(NbreVoies, int(MaxVoies));
    if (n < 2) return -1;
    // Falls back to channel 1 even when channel 1 itself has no curve.
    return voieDroite >= 1 && voieDroite < n && courbeTracee(voieDroite) ? voieDroite : 1;
}

void Tgraphe::AxeDroitSuivant() {
    const int n = std::min(NbreVoies, int(MaxVoies));
    if (n < 2) return;
    int v = VoieAxeDroit();
    // At most n−1 steps, wrapping past the last channel to 1 and never to 0. With n = 4, v = 1,
    // and channel 3 the only one with a curve besides 1, the loop passes 2 and stops on 3. With no
    // other curve, it comes back to where it began.
    for (int k = 1; k < n; ++k) {
        v = v + 1 < n ? v + 1 : 1;
        if (courbeTracee(v)) break;
    }
    voieDroite = v;
}

void Tgraphe::ligneZero(int v) {
    const Trectangle& L = LimiteCourbe;
    const int yz = pixelAxe(mondeY[v], 0);
    if (yz > L.Top && yz < L.Bottom) {
        crayon(CouleurVoie(v));
        LineG(L.Left, yz, L.Right, yz);
    }
}

int Tgraphe::EchelleCourbe(int v) {
    Tmonde& m = mondeY[v];
    double bas = m.mini, haut = m.maxi;
    // The automatic zoom takes bounds from the first NbrePoints samples, with more than 16 of
    // them. It rewrites only a and b: the axes, drawn earlier, keep mini and maxi, while later
    // TracePoint and MondeXY calls use this zoomed scale.
    if (loupeAuto && NbrePoints > 16) m.chercheMinmax(NbrePoints, bas, haut);
    const Trectangle& L = LimiteCourbe;
    m.a = double(L.Top - L.Bottom) / (haut - bas);
    m.b = L.Bottom - bas * m.a;
    // The sample count never exceeds what the channel holds, and never goes below zero.
    return std::clamp(NbrePoints, 0, int(m.valeur.size()));
}

bool Tgraphe::courbeTracee(int v) const {
    // The channel that gives the master abscissa supplies the X values, so it has no curve of its
    // own.
    return v >= 0 && v < MaxVoies && !(v == voieMaitre && AbscisseMaitre == amVoie0);
}

void Tgraphe::TraceCourbe(int v) {
    if (!courbeTracee(v)) return;
    const int n = EchelleCourbe(v);
    const Tmonde& m = mondeY[v];
    dessine([&] {
        const QColor c = CouleurVoie(v);
        peintre_->setBrush(c);
        crayon(c);
        QPolygon ligne;
        if (avecLigne) ligne.reserve(n);
        // A sample without value (a silent channel) ends the line: the gap stays open.
        const auto termine = [&] {
            if (ligne.size() > 1) peintre_->drawPolyline(ligne);
            ligne.clear();
        };
        for (int i = 0; i < n; ++i) {
            int xi = -1, yi = -1;
            WindowXY(mondeX.valeur[std::size_t(i)], m.valeur[std::size_t(i)], v, xi, yi);
            // carre skips a missing sample itself, so no test is needed here.
            carre(xi, yi);
            if (!avecLigne) continue;
            if (xi == -1 || yi == -1)
                termine();
            else
                ligne.append(QPoint(xi, yi));
        }
        // Flushes the last run.
        termine();
    });
}

// The same squares and line as TraceCourbe, in the same order, written into the pixels.
void Tgraphe::TraceCourbe(int v, TTraceDirect& direct) {
    if (!courbeTracee(v)) return;
    const int n = EchelleCourbe(v);
    const Tmonde& m = mondeY[v];
    const QRgb c = CouleurVoie(v).rgb();
    // Pixels are kept so that each segment joins two neighbouring samples.
    std::vector<QPoint> points(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        int xi = -1, yi = -1;
        WindowXY(mondeX.valeur[std::size_t(i)], m.valeur[std::size_t(i)], v, xi, yi);
        points[std::size_t(i)] = QPoint(xi, yi);
        if (xi != -1 && yi != -1) direct.carre(xi, yi, dimPoint, c);
    }
    if (avecLigne)
        for (std::size_t i = 1; i < points.size(); ++i)
            if (pointTrace(points[i - 1]) && pointTrace(points[i]))
                direct.ligne(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), c);
}

void Tgraphe::TracePoint(int v, int i) {
    if (v < 0 || v >= MaxVoies || i < 0 || i >= int(mondeX.valeur.size())) return;
    const auto k = std::size_t(i);
    int xi = -1, yi = -1;
    WindowXY(mondeX.valeur[k], mondeY[v].valeur[k], v, xi, yi);
    int xp = -1, yp = -1;
    // The previous sample gives the far end of the segment that joins this one.
    if (avecLigne && i > 0) WindowXY(mondeX.valeur[k - 1], mondeY[v].valeur[k - 1], v, xp, yp);
    const bool joint = avecLigne && i > 0 && pointTrace({xi, yi}) && pointTrace({xp, yp});
    // The square and the segment, with a pixel to spare for the pen.
    QRect zone = QRect(QPoint(xi, yi), QPoint(xi, yi))
                     .adjusted(-dimPoint - 1, -dimPoint - 1, dimPoint + 1, dimPoint + 1);
    // The segment's bounding box is added to the square's so that the notified zone covers the
    // whole stroke.
    if (joint) zone |= QRect(QPoint(xi, yi), QPoint(xp, yp)).normalized().adjusted(-1, -1, 1, 1);
    // Only outside an open painter: inside a full redraw, the point goes through dessine onto that
    // painter.
    if (!peintre_ && Canvas) {
        // As the full redraw draws it, so that a later redraw changes no pixel of it.
        TTraceDirect direct(*Canvas);
        if (direct.valide()) {
            const QRgb c = CouleurVoie(v).rgb();
            if (xi != -1 && yi != -1) direct.carre(xi, yi, dimPoint, c);
            if (joint) direct.ligne(xp, yp, xi, yi, c);
            // The direct path reports its own zone; the painter path below reports it through
            // dessine.
            if (surfaceModifiee) surfaceModifiee(zone);
            return;
        }
    }
    dessine(
        [&] {
            const QColor c = CouleurVoie(v);
            peintre_->setBrush(c);
            crayon(c);
            carre(xi, yi);
            if (joint) peintre_->drawLine(xi, yi, xp, yp);
        },
        zone);
}

void Tgraphe::TraceRepere(const Trepere& repere) {
    dessine([&] {
        crayon(bleu, Qt::DashLine);
        const int xi = pixelAxe(mondeX, repere.Valeur);
        LineG(xi, LimiteCourbe.Top, xi, LimiteCourbe.Bottom);
        crayon(bleu);
        // The marker's text beside its line, at the top of the plotting area.
        if (!repere.Text.isEmpty() && xi >= LimiteCourbe.Left && xi <= LimiteCourbe.Right) {
            const QPen avant = peintre_->pen();
            peintre_->setPen(QColor(0, 0, 128));
            peintre_->drawText(xi + 3, LimiteCourbe.Top + peintre_->fontMetrics().ascent() + 2,
                               repere.Text);
            peintre_->setPen(avant);
        }
    });
}

void Tgraphe::AjouteRepere(const QString& texte, double valeur) {
    // Drawn alone now; a later full redraw draws it again with the rest of ListeRepere.
    ListeRepere.append(Trepere{valeur, texte});
    TraceRepere(ListeRepere.constLast());
}

void Tgraphe::TraceCurseurs() {
    // A negative position means no cursor.
    if (mondeX.PosCurseur < 0) return;
    const int X = mondeX.PosCurseur;
    QRect zone;
    for (int i = 0; i < std::min(NbreVoies, MaxVoies); ++i)
        if (mondeY[i].PosCurseur >= 0) zone |= QRect(X - 10, mondeY[i].PosCurseur - 10, 21, 21);
    if (zone.isEmpty()) return;
    dessine(
        [this, X] {
            // Not-xor: drawing the same crosses twice gives the picture back.
            peintre_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            for (int i = 0; i < std::min(NbreVoies, MaxVoies); ++i) {
                // Same rule as courbeTracee: the master abscissa channel has no cross.
                if (i == voieMaitre && AbscisseMaitre == amVoie0) continue;
                const int Y = mondeY[i].PosCurseur;
                if (Y < 0) continue;
                crayon(CouleurVoie(i), Qt::SolidLine, 3);
                // One path for both strokes, so that their crossing is inverted once.
                QPainterPath croix;
                croix.moveTo(X, Y - 8);
                croix.lineTo(X, Y + 8);
                croix.moveTo(X - 8, Y);
                croix.lineTo(X + 8, Y);
                peintre_->drawPath(croix);
            }
            crayon(Qt::black);
            // Back to normal composition and a black pen, so nothing drawn later on this painter
            // is inverted.
            peintre_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        },
        zone);
}

bool Tgraphe::isAxeX(int x, int y) const {
    // x is strictly inside the plot, and y is on or below its bottom edge, in the label band.
    return y >= LimiteCourbe.Bottom && x > LimiteCourbe.Left && x < LimiteCourbe.Right;
}

bool Tgraphe::isAxeY(int x, int y) const {
    return x <= LimiteCourbe.Left && y > LimiteCourbe.Top && y < LimiteCourbe.Bottom;
}

bool Tgraphe::isAxeDroit(int x, int y) const {
    return NbreVoies > 1 && x >= LimiteCourbe.Right && y > LimiteCourbe.Top &&
           y < LimiteCourbe.Bottom;
}

namespace {
// Rescaling shared by both axes: `debut` is the edge the drag distances are counted from,
// `fin` the opposite edge.
void reechelle(Tmonde& m, double rapport, int debut, int fin) {
    // rapport is the new drag distance over the old one. An all-positive axis keeps mini and moves
    // maxi; an all-negative one keeps maxi; one spanning zero keeps b, so zero stays on its pixel.
    // For example, Left 40, Right 440, mini 0, maxi 10 and a drag from 240 to 340 give a = 60 and
    // maxi = 400/60 ≈ 6.67, so the value 5 now sits at 340.
    const double a = m.a * rapport;
    if (!std::isfinite(a) || a == 0) return;
    double mini = m.mini, maxi = m.maxi;
    if (maxi > 0 && mini >= 0)
        maxi = mini + (fin - debut) / a;
    else if (mini < 0 && maxi <= 0)
        mini = maxi - (fin - debut) / a;
    else if (mini * maxi < 0) {
        maxi = (fin - m.b) / a;
        mini = (debut - m.b) / a;
    }
    // A non-finite or empty result leaves the axis unchanged.
    if (!std::isfinite(mini) || !std::isfinite(maxi) || !(maxi > mini)) return;
    m.a = a;
    m.mini = mini;
    m.maxi = maxi;
}
} // namespace

void Tgraphe::changeEchelleX(int xn, int xo) {
    const int L = LimiteCourbe.Left;
    // The new distance must be at least 16 pixels and the old one positive, which keeps rapport
    // finite and positive.
    if (xn - L < 16 || xo - L <= 0) return;
    reechelle(mondeX, double(xn - L) / (xo - L), L, LimiteCourbe.Right);
}

void Tgraphe::changeEchelleY(int yn, int yo) {
    const int B = LimiteCourbe.Bottom;
    if (B - yn < 16 || B - yo <= 0) return;
    // Y distances count upward from Bottom. fin−debut is negative, like a, so the span comes out
    // positive; only channel 0 is rescaled.
    reechelle(mondeY[0], double(B - yn) / (B - yo), B, LimiteCourbe.Top);
}
