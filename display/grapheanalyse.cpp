/*
 * Draws two overlays onto the graph: reference curves kept from earlier pages, and the marks of
 * analyses with their texts. TraceReferences maps each visible reference's samples to pixels
 * through WindowXY on each channel's scale, draws them as clipped polylines and writes the
 * reference's name near the last point of its first channel. TraceAnalyses draws either a dashed
 * vertical line with a tick at a point, or a fitted straight segment limited to the visible
 * abscissa range, then stacks each text on a white band from the top of the plot. Both return at
 * once when their list or the painter is missing.
 */
#include "display/graphe.h"

#include "base/utilitaires.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {
// References under the curves, a lighter grey for each older one.
QColor CouleurReference(int k) {
    // The grey lightens by 25 per reference and stops at 210: k = 0 gives 150, k = 1 gives 175, k
    // = 2 gives 200, and every reference from the fourth on shares 210.
    const int g = std::min(150 + 25 * k, 210);
    return {g, g, g};
}
} // namespace

void Tgraphe::TraceReferences() {
    if (!references || !peintre_) return;
    peintre_->save();
    // A QRect built from two points includes both corners, hence Right - 1 and Bottom - 1 to keep
    // the clip inside the curve area.
    peintre_->setClipRect(QRect(QPoint(LimiteCourbe.Left, LimiteCourbe.Top),
                                QPoint(LimiteCourbe.Right - 1, LimiteCourbe.Bottom - 1)));
    int k = 0;
    for (const TReference& r : *references) {
        // k also counts hidden references, so a reference keeps its grey whether or not the ones
        // before it are shown.
        const QColor couleur = CouleurReference(k++);
        if (!r.visible) continue;
        // Drawn channels are bounded by the reference page, the graph's channel count and
        // MaxVoies, so the extra channels of a wider reference are not drawn.
        const int voies = std::min<int>(int(r.page.voies.size()), std::min(NbreVoies, MaxVoies));
        QPoint dernier(-1, -1);
        for (int v = 0; v < voies; ++v) {
            const std::vector<double>& y = r.page.voies[v].valeurs;
            QPolygon trait;
            for (std::size_t i = 0; i < r.page.abscisses.size() && i < y.size(); ++i) {
                int xi = -1, yi = -1;
                WindowXY(r.page.abscisses[i], y[i], v, xi, yi);
                // A point mapped to a negative pixel is left out, and the polyline joins its
                // neighbours directly.
                if (xi < 0 || yi < 0) continue;
                trait << QPoint(xi, yi);
            }
            crayon(couleur, Qt::SolidLine, 2);
            peintre_->drawPolyline(trait);
            // Only channel 0 places the label; if it has no point, dernier stays at (-1, -1) and
            // no name is written.
            if (v == 0 && !trait.isEmpty()) dernier = trait.back();
        }
        if (dernier.x() >= 0) {
            const QPen avant = peintre_->pen();
            peintre_->setPen(couleur.darker(130));
            const QFontMetrics fm = peintre_->fontMetrics();
            // The name moves left so it ends 2 px before the right edge: last point at x 500,
            // Right 520 and a name 60 px wide give min(504, 458) = 458.
            const int x =
                std::min(dernier.x() + 4, LimiteCourbe.Right - fm.horizontalAdvance(r.nom) - 2);
            peintre_->drawText(x, dernier.y() - 4, r.nom);
            peintre_->setPen(avant);
        }
    }
    peintre_->restore();
}

void Tgraphe::TraceAnalyses() {
    if (!analyses || !peintre_) return;
    const QFontMetrics fm = peintre_->fontMetrics();
    int rang = 0;
    for (const TTraceAnalyse& a : *analyses) {
        // Analyses on channels the graph does not show are skipped without taking a text row,
        // since rang only grows further down.
        if (a.voie < 0 || a.voie >= std::min(NbreVoies, MaxVoies)) continue;
        const QColor couleur = CouleurVoie(a.voie).darker(120);
        int xt = -1, yt = -1;
        if (a.genre == TTraceAnalyse::verticale) {
            int xi = -1, yi = -1;
            WindowXY(a.x, a.y, a.voie, xi, yi);
            // The line is dropped when its abscissa lies outside the plot; the tick at the value
            // is only drawn when the ordinate is inside too.
            if (xi < LimiteCourbe.Left || xi >= LimiteCourbe.Right) continue;
            crayon(couleur, Qt::DashLine);
            peintre_->drawLine(xi, LimiteCourbe.Top, xi, LimiteCourbe.Bottom - 1);
            if (yi >= LimiteCourbe.Top && yi < LimiteCourbe.Bottom) {
                crayon(couleur, Qt::SolidLine, 2);
                peintre_->drawLine(xi - 5, yi, xi + 5, yi);
            }
            xt = xi + 4;
        } else {
            // The segment is cut to the visible abscissa range, whatever the order of mini and
            // maxi: a fit over 2..10 on an axis of 0..5 is drawn over 2..5. An empty overlap or a
            // NaN end fails the next test and skips the analysis.
            const double x1 = std::max(a.x1, std::min(mondeX.mini, mondeX.maxi));
            const double x2 = std::min(a.x2, std::max(mondeX.mini, mondeX.maxi));
            if (!(x2 > x1)) continue;
            int xa = -1, ya = -1, xb = -1, yb = -1;
            WindowXY(x1, a.ligne.pente * x1 + a.ligne.ordonnee, a.voie, xa, ya);
            WindowXY(x2, a.ligne.pente * x2 + a.ligne.ordonnee, a.voie, xb, yb);
            if (xa < 0 || xb < 0) continue;
            peintre_->save();
            peintre_->setClipRect(QRect(QPoint(LimiteCourbe.Left, LimiteCourbe.Top),
                                        QPoint(LimiteCourbe.Right - 1, LimiteCourbe.Bottom - 1)));
            crayon(couleur, Qt::SolidLine, 2);
            peintre_->drawLine(xa, ya, xb, yb);
            peintre_->restore();
            // The text of a line starts at the segment's middle pixel.
            xt = (xa + xb) / 2;
        }
        // The texts stack from the top of the plot, each on a white band.
        const int largeur = fm.horizontalAdvance(a.texte) + 6;
        // The outer max keeps the upper bound at or above the lower one when the band is wider
        // than the plot, as std::clamp requires lo <= hi.
        xt = std::clamp(xt, LimiteCourbe.Left + 2,
                        std::max(LimiteCourbe.Left + 2, LimiteCourbe.Right - largeur - 2));
        // Row 0 sits at Top + 2, row 1 one text height plus 2 px lower, and so on, whatever the
        // abscissa of the mark.
        yt = LimiteCourbe.Top + 2 + rang++ * (fm.height() + 2);
        const QRect bande(xt, yt, largeur, fm.height());
        peintre_->fillRect(bande, QColor(255, 255, 255, 220));
        const QPen avant = peintre_->pen();
        peintre_->setPen(couleur);
        peintre_->drawText(bande, Qt::AlignCenter, a.texte);
        peintre_->setPen(avant);
    }
}
