/*
 * Shows the class view: one tile for each described bench of a TModeleClasse, with a status line
 * and a button below. Each tile gives the bench's name, mode and state, its channels' latest
 * values and a small curve of the run. The button writes the collected samples to a folder.
 * TTuilesClasse repaints at most once per periodeMs after the model's change signal, and keeps
 * each bench's curve as a pixmap keyed by bench name. TFenetreClasse also repaints every second,
 * so a channel gone silent turns red even when no model signal comes.
 */
#include "display/fenetreclasse.h"

#include "base/dialogues.h"
#include "base/horloge.h"
#include "base/utilitaires.h"
#include "classe/modeleclasse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
const QColor rouge(200, 30, 30);
// Channel colours are picked by index modulo 9, so channel 9 takes channel 0's colour again.
const QColor couleursVoies[] = {QColor(30, 90, 200),  QColor(200, 90, 20),  QColor(20, 140, 60),
                                QColor(150, 40, 160), QColor(20, 150, 160), QColor(160, 120, 0),
                                QColor(90, 90, 90),   QColor(220, 60, 120), QColor(60, 60, 160)};

// Unknown state and mode codes are shown as they arrive.
QString texteEtat(const QString& etat) {
    if (etat == QLatin1String("en_cours")) return QStringLiteral("en cours");
    if (etat == QLatin1String("terminee")) return QStringLiteral("terminée");
    if (etat == QLatin1String("attente")) return QStringLiteral("en attente");
    if (etat == QLatin1String("arret")) return QStringLiteral("arrêtée");
    return etat;
}

QString texteMode(const QString& mode) {
    if (mode == QLatin1String("temps")) return QStringLiteral("Temps");
    if (mode == QLatin1String("maitre")) return QStringLiteral("Appareil maître");
    if (mode == QLatin1String("burette")) return QStringLiteral("Dosage");
    if (mode == QLatin1String("increment")) return QStringLiteral("Incrément");
    if (mode == QLatin1String("clavier")) return QStringLiteral("Clavier");
    return mode;
}

// The run so far, each channel scaled to its own range; long runs are thinned to the width.
void dessineCourbe(QPainter& p, const QRectF& r, const TBanc& b) {
    const QList<TEchantillonRecu> e = b.courbe();
    // With fewer than two samples or a frame under 10 pixels, not even the border is drawn.
    if (e.size() < 2 || r.width() < 10 || r.height() < 10) return;
    p.setPen(QColor(210, 210, 210));
    p.drawRect(r);
    // The thinning step: 5000 samples over a 400-pixel width give a step of 12, about 417 points
    // per channel.
    const qsizetype pas = std::max<qsizetype>(1, e.size() / qsizetype(r.width()));
    const double x0 = e.first().abscisse, x1 = e.last().abscisse;
    // Also false when an abscissa is NaN, which keeps the division below away from zero and NaN.
    if (!(x1 > x0)) return;
    QList<QPointF> morceau;
    morceau.reserve(e.size() / pas + 1);
    for (int v = 0; v < b.voies.size(); ++v) {
        // The range comes from the thinned, finite values only.
        double mini = qInf(), maxi = -qInf();
        for (qsizetype i = 0; i < e.size(); i += pas)
            if (v < e[i].valeurs.size() && std::isfinite(e[i].valeurs[v])) {
                mini = std::min(mini, e[i].valeurs[v]);
                maxi = std::max(maxi, e[i].valeurs[v]);
            }
        // With no finite value, mini stays +∞ and maxi stays −∞, and the channel is skipped.
        if (!(maxi >= mini)) continue;
        // A flat channel gets a span of 1, so its line lies along bottom − 2.
        const double etendue = maxi > mini ? maxi - mini : 1;
        // A one-pixel cosmetic pen and polylines: the fast path of the raster engine (the curves
        // of thirty benches are drawn again every second).
        p.setPen(QPen(couleursVoies[v % 9], 0));
        morceau.clear();
        for (qsizetype i = 0; i < e.size(); i += pas) {
            const double y = v < e[i].valeurs.size() ? e[i].valeurs[v] : qQNaN();
            // A non-finite point ends the current piece; a piece of a single point is never drawn.
            if (!std::isfinite(y) || !std::isfinite(e[i].abscisse)) {
                if (morceau.size() > 1) p.drawPolyline(morceau.constData(), int(morceau.size()));
                morceau.clear();
                continue;
            }
            // x maps x0..x1 onto the width. y maps mini..maxi from bottom − 2 up to top + 2,
            // leaving a 2-pixel inset.
            morceau.append(QPointF(r.left() + (e[i].abscisse - x0) / (x1 - x0) * r.width(),
                                   r.bottom() - 2 - (y - mini) / etendue * (r.height() - 4)));
        }
        if (morceau.size() > 1) p.drawPolyline(morceau.constData(), int(morceau.size()));
    }
}
} // namespace

TTuilesClasse::TTuilesClasse(const TModeleClasse& modele, QWidget* parent)
    : QWidget(parent), modele_(modele) {
    // paintEvent fills the whole rectangle itself, so Qt can skip erasing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 200);
    prevu_.setSingleShot(true);
    prevu_.setInterval(periodeMs);
    connect(&prevu_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Changes that arrive while the timer runs do not restart it: 100 changes within one period
    // give a single repaint.
    connect(&modele, &TModeleClasse::change, this, [this] {
        if (!prevu_.isActive()) prevu_.start();
    });
}

QSize TTuilesClasse::Grille(int n, int largeur, int hauteur) {
    // Tries every column count and keeps the one that gives the largest 3:2 tile. For n = 4 in 900
    // × 300, c = 2 reaches 150 first; later ties do not win, because the test is strict.
    if (n <= 0) return {0, 0};
    int meilleure = 1;
    double cote = -1;
    for (int c = 1; c <= n; ++c) {
        const int lignes = (n + c - 1) / c;
        const double l = double(largeur) / c, h = double(hauteur) / lignes;
        // The height a 3:2 tile gets in that cell.
        const double taille = std::min(l / 1.5, h);
        if (taille > cote) {
            cote = taille;
            meilleure = c;
        }
    }
    // Rows are n divided by columns, rounded up.
    return {meilleure, (n + meilleure - 1) / meilleure};
}

void TTuilesClasse::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QList<const TBanc*> decrits;
    for (const TBanc& b : modele_.bancs())
        if (b.decrit) decrits << &b;
    // The curves of benches withdrawn go with them.
    if (courbes_.size() > decrits.size())
        courbes_.removeIf([this](const auto& c) {
            const auto& bancs = modele_.bancs();
            return std::none_of(bancs.begin(), bancs.end(),
                                [&c](const TBanc& b) { return b.nom == c.key(); });
        });
    if (decrits.isEmpty()) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Aucun banc ne publie pour l'instant."));
    } else {
        const QSize g = Grille(int(decrits.size()), width(), height());
        const double l = double(width()) / g.width(), h = double(height()) / g.height();
        // One time reading per paint, so every tile judges silence against the same instant.
        const quint32 maintenant = horloge().millisecondes();
        for (int i = 0; i < decrits.size(); ++i) {
            // Column i % columns, row i / columns, with 3 pixels left around each tile.
            const QRect r(int((i % g.width()) * l) + 3, int((i / g.width()) * h) + 3, int(l) - 6,
                          int(h) - 6);
            DessineTuile(p, r, *decrits[i], maintenant);
        }
    }
    // Emitted after every paint, the empty one included.
    Q_EMIT rafraichies();
}

void TTuilesClasse::DessineTuile(QPainter& p, const QRect& r, const TBanc& b, quint32 maintenant) {
    // The tile turns red when the bench is offline, stopped, or has any silent channel.
    bool alerte = !b.enLigne || b.arretee();
    for (int v = 0; v < b.voies.size(); ++v)
        alerte = alerte || b.muette(v, maintenant);
    p.fillRect(r, alerte ? QColor(255, 235, 235) : QColor(250, 250, 250));
    p.setPen(QPen(alerte ? rouge : QColor(160, 160, 160), alerte ? 3 : 1));
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const int lignes = 3 + int(b.voies.size());
    // Text takes about three fifths of the tile, the curve the rest.
    const int hauteurLigne = std::clamp(int(r.height() * 0.6 / lignes), 8, 28);
    QFont police = font();
    police.setPixelSize(std::max(7, hauteurLigne * 4 / 5));
    QFont gras = police;
    gras.setBold(true);
    QRect ligne(r.left() + 6, r.top() + 4, r.width() - 12, hauteurLigne);
    // Each call moves the line rectangle down by one line height.
    const auto suivante = [&ligne, hauteurLigne] { ligne.translate(0, hauteurLigne); };

    p.setFont(gras);
    p.setPen(Qt::black);
    p.drawText(ligne, Qt::AlignLeft | Qt::AlignVCenter, b.nom);
    if (!b.enLigne) {
        p.setPen(rouge);
        p.drawText(ligne, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("hors ligne"));
    }
    suivante();
    p.setFont(police);
    p.setPen(b.arretee() ? rouge : Qt::black);
    p.drawText(ligne, Qt::AlignLeft | Qt::AlignVCenter,
               texteMode(b.mode) + QStringLiteral(" · ") + texteEtat(b.etat));
    p.setPen(Qt::black);
    p.drawText(ligne, Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 éch.").arg(b.nombreEchantillons));
    suivante();
    for (int v = 0; v < b.voies.size(); ++v) {
        const TVoieBanc& voie = b.voies[v];
        const bool muette = b.muette(v, maintenant);
        // Red when silent, green when stabilite is "stable", orange for any other value.
        const QColor pastille = muette                                      ? rouge
                                : voie.stabilite == QLatin1String("stable") ? QColor(40, 170, 60)
                                                                            : QColor(240, 150, 20);
        const int d = std::max(4, hauteurLigne / 2);
        p.setBrush(pastille);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(ligne.left(), ligne.center().y() - d / 2, d, d));
        p.setBrush(Qt::NoBrush);
        p.setPen(muette ? rouge : couleursVoies[v % 9]);
        const QRect texte = ligne.adjusted(d + 4, 0, 0, 0);
        p.drawText(texte, Qt::AlignLeft | Qt::AlignVCenter, voie.symbole);
        const QString valeur =
            muette ? QStringLiteral("Pas de réponse")
                   : (std::isfinite(voie.valeur) ? FormatCourt(voie.valeur) : QStringLiteral("—")) +
                         QLatin1Char(' ') + voie.unite;
        p.drawText(texte, Qt::AlignRight | Qt::AlignVCenter, valeur);
        suivante();
    }
    const QRect cadre(ligne.left(), ligne.top() + 2, ligne.width(), r.bottom() - ligne.top() - 6);
    // When too little room is left, no curve is drawn and the cache is left as it was.
    if (cadre.width() < 10 || cadre.height() < 10) return;
    // operator[] creates an empty entry the first time a bench is seen.
    TCourbe& courbe = courbes_[b.nom];
    const int dernier = b.nombreEchantillons == 0 ? -1 : b.dernier.index;
    // The curve is redrawn only when the sample count, the last index or the frame size has
    // changed; otherwise the cached pixmap is reused.
    if (courbe.n != b.nombreEchantillons || courbe.dernier != dernier ||
        courbe.image.size() != cadre.size()) {
        courbe.n = b.nombreEchantillons;
        courbe.dernier = dernier;
        courbe.image = QPixmap(cadre.size());
        // Transparent, so the tile's fill shows behind the curve.
        courbe.image.fill(Qt::transparent);
        QPainter pc(&courbe.image);
        // One pixel less each way, so the border's right and bottom edges fall inside the pixmap.
        dessineCourbe(pc, QRectF(0, 0, cadre.width() - 1, cadre.height() - 1), b);
    }
    p.drawPixmap(cadre.topLeft(), courbe.image);
}

TFenetreClasse::TFenetreClasse(TModeleClasse& modele, QWidget* parent)
    : QWidget(parent), modele_(modele), tuiles_(new TTuilesClasse(modele, this)),
      etat_(new QLabel(this)),
      rassembler_(new QPushButton(QStringLiteral("Rassembler les données"), this)) {
    setWindowTitle(QStringLiteral("Telmira - Classe"));
    auto* pied = new QHBoxLayout;
    pied->addWidget(etat_, 1);
    pied->addWidget(rassembler_);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(tuiles_, 1);
    colonne->addLayout(pied);
    connect(rassembler_, &QPushButton::clicked, this, &TFenetreClasse::Rassemble);
    connect(&modele, &TModeleClasse::connexionChangee, this, &TFenetreClasse::MajEtat);
    connect(&modele, &TModeleClasse::echantillonsPerdus, this, [this](const QString& texte) {
        // The status line is refreshed before the message is shown.
        MajEtat();
        dialogues().message(texte);
    });
    // A silent channel turns red without any message: the tiles look again every second.
    battement_.setInterval(1000);
    connect(&battement_, &QTimer::timeout, this, [this] {
        MajEtat();
        tuiles_->update();
    });
    battement_.start();
    // Thousands of short-lived messages a second leave glibc's heap fragmented: the pages freed
    // meanwhile are given back every half minute, so that a view left open all day stays flat.
#ifdef __GLIBC__
    rendMemoire_.setInterval(30000);
    // Returns freed heap pages to the system; a pad of 0 keeps no spare memory at the heap's top.
    connect(&rendMemoire_, &QTimer::timeout, this, [] { malloc_trim(0); });
    rendMemoire_.start();
#endif
    // Filled once now, so the line is not empty until the first tick.
    MajEtat();
    resize(1200, 800);
}

void TFenetreClasse::MajEtat() {
    qsizetype n = 0;
    for (const TBanc& b : modele_.bancs())
        n += b.decrit ? 1 : 0;
    const TRebuts& rebuts = modele_.rebuts();
    QString texte = QStringLiteral("%1 banc(s) · %2")
                        .arg(n)
                        .arg(modele_.connecte() ? QStringLiteral("connecté au courtier")
                                                : QStringLiteral("pas de courtier"));
    // The ignored-messages part appears only once at least one message was ignored.
    if (rebuts.total() > 0)
        texte += QStringLiteral(" · %1 message(s) ignoré(s)").arg(rebuts.total());
    if (!modele_.erreurEchantillons().isEmpty())
        texte += QStringLiteral(" · échantillons non gardés");
    etat_->setText(texte);
    const QString style =
        modele_.erreurEchantillons().isEmpty() ? QString() : QStringLiteral("color: #c81e1e");
    // This runs every second; the style sheet is set only when it differs, because each set
    // restyles the label.
    if (etat_->styleSheet() != style) etat_->setStyleSheet(style);
    etat_->setToolTip(modele_.erreurEchantillons().isEmpty()
                          ? rebuts.Texte()
                          : modele_.erreurEchantillons() + QLatin1Char('\n') + rebuts.Texte());
}

void TFenetreClasse::Rassemble() {
    const QString dossier = dialogues().choisitDossier(QStringLiteral("Rassembler les données"));
    // An empty folder means the user cancelled, and nothing is written.
    if (dossier.isEmpty()) return;
    const QStringList ecrits = modele_.Rassemble(dossier);
    dialogues().message(
        ecrits.isEmpty()
            ? QStringLiteral("Aucun échantillon reçu : rien n'est écrit.")
            : QStringLiteral("%1 fichier(s) écrit(s) dans %2").arg(ecrits.size()).arg(dossier));
}
