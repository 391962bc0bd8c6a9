/*
 * Hosts the plot widget and the handlers of the main window that draw on it and react to it.
 * TOscillo keeps an off-screen image sized to its device pixels; on a paint it checks whether that
 * image is stale, has the main window redraw it through the graph's DrawG, then copies the exposed
 * part to the screen. Mouse events go on to the main window, which drags an axis end to rescale,
 * cycles the right-hand axis and shows the pointer's coordinates. CreeOscillo ties the graph to
 * the widget and adds the zoom arrows, the fit button and the shortcuts, while DispositionVoies
 * lays the channel panels out as a fixed side column or, in the multimeter view, as panels sharing
 * the window height.
 */
#include "display/oscillo.h"

#include "base/utilitaires.h"
#include "display/cinetiquemain.h"
#include "display/exportgraphe.h"
#include "display/polices.h"
#include "instruments/appareil.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace {
// Calls back on every resize of the object it watches.
class TSuiviTaille : public QObject {
public:
    TSuiviTaille(std::function<void()> action, QObject* parent)
        : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* objet, QEvent* e) override {
        // Returns the base result, so the filter watches resizes without ever taking the event
        // away from the watched object.
        if (e->type() == QEvent::Resize) action_();
        return QObject::eventFilter(objet, e);
    }

private:
    std::function<void()> action_;
};

void couleurTexte(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QFont policePixels(const QString& famille, int pixels) {
    QFont f(FamilleInstallee(famille));
    f.setPixelSize(std::max(1, pixels));
    return f;
}
} // namespace

// Example: a 600 px zone, an 800 px window and 3 channels give panels of 200, a value font of
// min(100, 100) = 100, a title font of 50, the value 66 px down and the indicator at x 533. With
// no channel the layout keeps its defaults.
TDispositionMultimetre DispositionMultimetre(int hauteurZone, int largeurFenetre, int nbreVoies) {
    TDispositionMultimetre d;
    if (nbreVoies < 1) return d;
    d.hauteurPanneau = std::max(0, hauteurZone) / nbreVoies;
    const int F = std::min(d.hauteurPanneau / 2, std::max(0, largeurFenetre) / 8);
    d.policeValeur = F;
    d.policeTitre = F / 2;
    d.hautValeur = d.hauteurPanneau / 3;
    d.gaucheIndicateur = largeurFenetre * 2 / 3;
    return d;
}

TOscillo::TOscillo(TCinetiqueMain* fenetre, QWidget* parent) : QWidget(parent), fenetre_(fenetre) {
    setObjectName(QStringLiteral("Oscillo"));
    // The image covers every pixel: no background to fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setFont(PoliceGraphe());
}

void TOscillo::prepareImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    // The image is only made again when its size or ratio has changed; otherwise the old drawing
    // stays until it is redrawn.
    if (image.size() == pixels && image.devicePixelRatio() == ratio) return;
    image = QImage(pixels, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
}

void TOscillo::montreImage(const QRect& zone) {
    if (!isVisible()) return;
    // An empty zone means the whole widget.
    if (zone.isEmpty())
        update();
    else
        update(zone);
}

void TOscillo::redessine() {
    perimee_ = true;
    // repaint() paints at once, and perimee_ makes that paint redraw the image first.
    repaint();
}

void TOscillo::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // These changes alter the look of the drawing, so the next paint must redraw the image.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        perimee_ = true;
}

void TOscillo::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    const bool aJour = image.size() == QSize(qRound(width() * ratio), qRound(height() * ratio)) &&
                       image.devicePixelRatio() == ratio;
    // A new size or ratio also forces a redraw, because prepareImage will then start from a blank
    // image.
    if (perimee_ || !aJour) {
        perimee_ = false;
        fenetre_->OscilloPaint();
    }
    QPainter p(this);
    // The image is in device pixels, so the source rectangle is scaled: at ratio 2, an exposed
    // 100x50 area at (10, 10) reads 200x100 pixels from (20, 20).
    p.drawImage(event->rect(), image,
                QRectF(event->rect().topLeft() * ratio, QSizeF(event->rect().size()) * ratio));
}

void TOscillo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image itself is remade at the next paint, whose size check then fails.
    fenetre_->FormResize();
}

void TOscillo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    fenetre_->OscilloMouseDown(p.x(), p.y());
}

void TOscillo::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    fenetre_->OscilloMouseMove(p.x(), p.y());
}

void TOscillo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    fenetre_->OscilloMouseUp(p.x(), p.y());
    // The click follows the release, so the end of a drag is redrawn twice.
    fenetre_->OscilloClick();
}

TUpDown::TUpDown(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    const bool horizontal = orientation == Qt::Horizontal;
    // A horizontal pair reads left arrow then right arrow, hence bas is added first; with
    // auto-repeat, holding a button keeps emitting clicked.
    QBoxLayout* boite = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    boite->setContentsMargins(0, 0, 0, 0);
    boite->setSpacing(0);
    haut = new QToolButton(this);
    bas = new QToolButton(this);
    haut->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    bas->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    for (QToolButton* b : {haut, bas}) {
        b->setFixedSize(horizontal ? QSize(16, 20) : QSize(20, 16));
        b->setAutoRepeat(true);
    }
    if (horizontal) {
        boite->addWidget(bas);
        boite->addWidget(haut);
    } else {
        boite->addWidget(haut);
        boite->addWidget(bas);
    }
    // haut gives true, which zoome turns into a factor of 2.
    connect(haut, &QToolButton::clicked, this, [this] { Q_EMIT changingEx(true); });
    connect(bas, &QToolButton::clicked, this, [this] { Q_EMIT changingEx(false); });
    adjustSize();
}

QWidget* TCinetiqueMain::CreeOscillo(QWidget* parent) {
    auto* oscillo = new TOscillo(this, parent);
    // The graph draws into the widget's image; OscilloPaint sets this pointer again before every
    // drawing.
    graphe.Canvas = &oscillo->image;
    graphe.Police = oscillo->font();
    graphe.surfaceModifiee = [oscillo](const QRect& zone) { oscillo->montreImage(zone); };
    // Does nothing while no abscissa cursor is set (PosCurseur below 0); otherwise it puts the
    // cursors back on the run's current abscissa and on each device's current value, and channels
    // without a device keep their cursor.
    graphe.replaceCurseurs = [this] {
        if (graphe.mondeX.PosCurseur < 0) return;
        graphe.mondeX.PosCurseur = graphe.mondeX.PosWindow(acq_->AbscisseCurseur());
        for (int v = 0; v < std::min(graphe.NbreVoies, int(Tgraphe::MaxVoies)); ++v)
            if (const Tappareil* A = acq_->AppareilAcq[v])
                graphe.mondeY[v].PosCurseur = graphe.mondeY[v].PosWindow(A->ValeurCourante);
    };
    XUpDown = new TUpDown(Qt::Horizontal, oscillo);
    XUpDown->setObjectName(QStringLiteral("XUpDown"));
    YUpDown = new TUpDown(Qt::Vertical, oscillo);
    YUpDown->setObjectName(QStringLiteral("YUpDown"));
    connect(XUpDown, &TUpDown::changingEx, this, &TCinetiqueMain::XUpDownChangingEx);
    connect(YUpDown, &TUpDown::changingEx, this, &TCinetiqueMain::YUpDownChangingEx);
    // Beside the arrows and the drag: every axis fitted to the samples at once (Alt+A).
    AjusterBtn = new QToolButton(oscillo);
    AjusterBtn->setObjectName(QStringLiteral("AjusterBtn"));
    AjusterBtn->setText(QStringLiteral("Ajuster"));
    AjusterBtn->setToolTip(QStringLiteral("Ajuster les axes aux données (Alt+A)"));
    AjusterBtn->adjustSize();
    connect(AjusterBtn, &QToolButton::clicked, this, &TCinetiqueMain::AjusteAxes);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), this), &QShortcut::activated, this,
            &TCinetiqueMain::AjusteAxes);
    // Channels 3 to 9 have no axis of their own: Alt+2 .. Alt+9 give the right one to them.
    for (int n = 2; n <= Tgraphe::MaxVoies; ++n)
        connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)), this),
                &QShortcut::activated, this, [this, n] { ChoisitAxeDroit(n - 1); });
    connect(PleinEcranBtn, &QToolButton::clicked, this, &TCinetiqueMain::PleinEcranBtnClick);
    // The window's size sets the multimeter layout; the plot follows its own widget.
    installEventFilter(new TSuiviTaille([this] { FormResize(); }, this));
    return oscillo;
}

void TCinetiqueMain::OscilloPaint() {
    // Relies on Oscillo being the TOscillo made by CreeOscillo.
    auto* oscillo = static_cast<TOscillo*>(Oscillo);
    oscillo->prepareImage();
    graphe.Canvas = &oscillo->image;
    graphe.LimiteFenetre = Oscillo->rect();
    for (int v = 0; v < std::min(graphe.NbreVoies, int(Tgraphe::MaxVoies)); ++v) {
        if (const Tappareil* app = acq_->AppareilAcq[std::size_t(v)]) {
            // Axis names and units are taken from the channel's device at every drawing, so a
            // change of device shows on the next paint.
            graphe.mondeY[v].Nom = app->SymboleGrandeur;
            graphe.mondeY[v].Unite = app->UniteGrandeur;
        }
    }
    graphe.DrawG();
    // Placed after the drawing, so the buttons follow the left edge of the curve area.
    YUpDown->move(graphe.LimiteCourbe.Left + 8, 12);
    AjusterBtn->move(YUpDown->x() + YUpDown->width() + 4, 12);
    XUpDown->move(Oscillo->width() - XUpDown->width() - 2,
                  Oscillo->height() - XUpDown->height() - 20);
}

void TCinetiqueMain::OscilloMouseDown(int X, int Y) {
    if (graphe.NbreVoies < 1) return;
    // A click on an analysis wins over the axes.
    if (ClicAnalyse(X, Y)) return;
    if (graphe.isAxeX(X, Y)) {
        graphe.xCurseur = X;
        // From here the moves rescale the abscissa until the button is released.
        graphe.curseur = curXmax;
        Oscillo->setCursor(Qt::SizeHorCursor);
    } else if (graphe.isAxeY(X, Y)) {
        graphe.yCurseur = Y;
        graphe.curseur = curYmax;
        Oscillo->setCursor(Qt::SizeVerCursor);
    } else if (graphe.isAxeDroit(X, Y)) {
        graphe.AxeDroitSuivant();
        StatusSouris->setText(TexteAxeDroit());
    }
}

void TCinetiqueMain::ChoisitAxeDroit(int v) {
    // The right axis must exist, and channel 0 never goes to it; Alt+n passes n - 1, so Alt+2
    // picks the second channel.
    if (graphe.VoieAxeDroit() < 0 || v < 1 || v >= graphe.NbreVoies) return;
    graphe.voieDroite = v;
    StatusSouris->setText(TexteAxeDroit());
    RedessineOscillo();
}

QString TCinetiqueMain::TexteAxeDroit() const {
    const int v = graphe.VoieAxeDroit();
    if (v < 0) return QString();
    // The channel is shown counted from 1.
    return QStringLiteral("Axe de droite : voie %1, %2 — clic : voie suivante, Alt+n : voie n")
        .arg(v + 1)
        .arg(Tgraphe::TitreAxe(graphe.mondeY[v]));
}

void TCinetiqueMain::OscilloMouseMove(int X, int Y) {
    if (graphe.NbreVoies < 1) return;
    switch (graphe.curseur) {
    case curSelect: {
        if (graphe.isAxeDroit(X, Y)) {
            StatusSouris->setText(TexteAxeDroit());
            Oscillo->setCursor(Qt::PointingHandCursor);
            break;
        }
        double x = NaN, y = NaN;
        // The pointer is read on the scale of channel 0.
        graphe.MondeXY(X, Y, 0, x, y);
        const Tmonde& mx = graphe.mondeX;
        const Tappareil* app = acq_->AppareilAcq[0];
        // Without a device, or for a NaN ordinate, the text is built from the axis's name and unit
        // instead.
        const QString ordonnee = app && !estNaN(y)
                                     ? app->NomValeurUnite(y)
                                     : graphe.mondeY[0].Nom + QLatin1Char('=') + FormatCourt(y) +
                                           QLatin1Char(' ') + graphe.mondeY[0].Unite;
        StatusSouris->setText(QStringLiteral("Souris : ") + mx.Nom + QLatin1Char('=') +
                              FormatCourt(x) + QLatin1Char(' ') + mx.Unite + QStringLiteral("  ") +
                              ordonnee + QLatin1Char(' '));
        Oscillo->setCursor(graphe.isAxeX(X, Y)   ? Qt::SizeHorCursor
                           : graphe.isAxeY(X, Y) ? Qt::SizeVerCursor
                                                 : Qt::ArrowCursor);
        break;
    }
    case curYmax:
        // The scale changes in steps of more than 8 px, and each step becomes the new reference,
        // so the next one is measured from there.
        if (std::abs(Y - graphe.yCurseur) > 8) {
            graphe.changeEchelleY(Y, graphe.yCurseur);
            graphe.yCurseur = Y;
            RedessineOscillo();
        }
        break;
    case curXmax:
        if (std::abs(X - graphe.xCurseur) > 8) {
            graphe.changeEchelleX(X, graphe.xCurseur);
            graphe.xCurseur = X;
            RedessineOscillo();
        }
        break;
    }
}

void TCinetiqueMain::OscilloMouseUp(int X, int Y) {
    if (graphe.curseur == curSelect) return;
    // The release applies what is left of the drag, even under 8 px.
    if (graphe.curseur == curYmax) graphe.changeEchelleY(Y, graphe.yCurseur);
    if (graphe.curseur == curXmax) graphe.changeEchelleX(X, graphe.xCurseur);
    Oscillo->setCursor(Qt::ArrowCursor);
    graphe.curseur = curSelect;
    RedessineOscillo();
}

void TCinetiqueMain::OscilloClick() {
    RedessineOscillo();
}

namespace {
// Doubles or halves both ends; false when that would leave a usable range.
bool zoome(Tmonde& m, bool haut) {
    // Both ends are scaled by the same factor: 0..10 goes to 0..20 or 0..5. A range that
    // overflows, or collapses as 0..0 does, leaves the axis as it was.
    const double f = haut ? 2 : 0.5;
    const double mini = m.mini * f, maxi = m.maxi * f;
    if (!std::isfinite(mini) || !std::isfinite(maxi) || !(maxi > mini)) return false;
    m.mini = mini;
    m.maxi = maxi;
    return true;
}
} // namespace

void TCinetiqueMain::XUpDownChangingEx(bool haut) {
    if (!zoome(graphe.mondeX, haut)) return;
    // In the time base the duration follows the axis (outside a run).
    acq_->ZoomAbscisse();
    RedessineOscillo();
}

void TCinetiqueMain::AjusteAxes() {
    const int n = graphe.NbrePoints;
    double bas = 0, haut = 0;
    // In the time base the abscissa is the run's duration, which the axis keeps.
    if (acq_->ModeAcq != maTemps && graphe.mondeX.etendueDonnees(n, bas, haut))
        graphe.mondeX.SetMinMax(bas, haut);
    // Each channel's axis is fitted on its own; one with no usable data range keeps its scale.
    for (int v = 0; v < std::min(graphe.NbreVoies, int(Tgraphe::MaxVoies)); ++v)
        if (graphe.mondeY[v].etendueDonnees(n, bas, haut)) graphe.mondeY[v].SetMinMax(bas, haut);
    RedessineOscillo();
}

void TCinetiqueMain::YUpDownChangingEx(bool haut) {
    // The vertical arrows only zoom channel 0's axis.
    if (!zoome(graphe.mondeY[0], haut)) return;
    RedessineOscillo();
}

void TCinetiqueMain::PleinEcranBtnClick() {
    const bool multimetre = PleinEcranBtn->isChecked();
    // The channel panels take the whole window: the grid steps aside with the plot.
    PanelGrid->setVisible(!multimetre);
    Oscillo->setVisible(!multimetre);
    PanelDuree->setVisible(!multimetre);
    // The keyboard box is only shown in keyboard mode, and never in the multimeter view.
    ClavierGB->setVisible(acq_->ModeAcq == maClavier && !multimetre);
    DispositionVoies();
    repaint();
}

void TCinetiqueMain::DispositionVoies() {
    if (!PanelVoies) return;
    auto* pile = qobject_cast<QBoxLayout*>(PanelVoies->layout());
    const bool multimetre = PleinEcranBtn->isChecked();
    const int n = std::clamp(graphe.NbreVoies, 0, int(Tgraphe::MaxVoies));
    if (pile) {
        pile->setContentsMargins(multimetre ? QMargins() : QMargins(2, 2, 2, 2));
        pile->setSpacing(multimetre ? 0 : 2);
        // In the multimeter view the panels, not the filler, share the height.
        for (int i = 0; i < pile->count(); ++i)
            if (pile->itemAt(i)->spacerItem()) pile->setStretch(i, multimetre ? 0 : 1);
    }
    if (multimetre) {
        if (n < 1) return; // nothing to share the height between
        PanelVoies->setMinimumWidth(0);
        PanelVoies->setMaximumWidth(QWIDGETSIZE_MAX);
        // The progress label's height, when it is shown, is left out of the height the panels
        // share.
        const int autres = LabelPb->isVisibleTo(PanelVoies) ? LabelPb->sizeHint().height() : 0;
        const TDispositionMultimetre d =
            DispositionMultimetre(PanelVoies->height() - autres, width(), n);
        // The value takes the window's width less 16 px.
        const int largeur = std::max(0, width() - 16);
        for (int v = 0; v < n; ++v) {
            QGroupBox* cadre = groupBoxs[std::size_t(v)];
            QLabel* valeur = labels[std::size_t(v)];
            QPalette fond = cadre->palette();
            fond.setColor(QPalette::Window, Qt::white);
            fond.setColor(QPalette::WindowText, CouleurVoie(v));
            cadre->setPalette(fond);
            cadre->setAutoFillBackground(true);
            couleurTexte(valeur, CouleurVoie(v));
            cadre->setFont(policePixels(QStringLiteral("Calibri"), d.policeTitre));
            // No minimum: the window may still be made smaller.
            cadre->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
            cadre->setMinimumHeight(0);
            // Each panel is at most its share of the height, and the stretch factor lets panels
            // grow up to it.
            cadre->setMaximumHeight(d.hauteurPanneau);
            if (pile) pile->setStretchFactor(cadre, 1);
            valeur->setFont(policePixels(QStringLiteral("Courier New"), d.policeValeur));
            valeur->setGeometry(8, d.hautValeur, largeur,
                                std::max(0, d.hauteurPanneau - d.hautValeur));
            QToolButton* stable = speedButtons[std::size_t(v)];
            // Only the indicator's x follows the layout; its y is kept.
            stable->move(d.gaucheIndicateur, stable->y());
        }
        return;
    }
    // Every panel up to MaxVoies goes back to the fixed column layout, shown or not, each 60 px
    // high.
    for (int v = 0; v < Tgraphe::MaxVoies; ++v) {
        QGroupBox* cadre = groupBoxs[std::size_t(v)];
        QLabel* valeur = labels[std::size_t(v)];
        if (!cadre || !valeur) continue;
        QPalette texte = cadre->palette();
        texte.setColor(QPalette::WindowText, CouleurVoie(v));
        cadre->setPalette(texte);
        couleurTexte(valeur, CouleurVoie(v));
        cadre->setFont(policePixels(QStringLiteral("Kalvento"), 12));
        cadre->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        cadre->setFixedHeight(60);
        if (pile) pile->setStretchFactor(cadre, 0);
        valeur->setFont(policePixels(QStringLiteral("Courier New"), 18));
        // Below the indicator: the value may use the whole width of the frame.
        valeur->setGeometry(8, 24, 194, 30);
        QToolButton* stable = speedButtons[std::size_t(v)];
        stable->move(168, stable->y());
    }
    // The column has a fixed width of 210 px; the multimeter view lifts both limits.
    PanelVoies->setFixedWidth(210);
}

void TCinetiqueMain::FormResize() {
    if (!Oscillo || !PanelVoies) return; // the window is still being built
    graphe.LimiteFenetre = Oscillo->rect();
    // Only the multimeter layout depends on the window's size.
    if (PleinEcranBtn->isChecked()) DispositionVoies();
}
