/*
 * Builds the main acquisition window: a command toolbar carrying the File menu, an acquisition
 * toolbar, a time panel, and a splitter holding the data grid, the plot and the channel panels,
 * with a status bar below. CreeControles calls the other Cree methods in the order the layout
 * needs and stores every widget in a member, which other methods of TCinetiqueMain connect and
 * update later. The remaining methods refresh small parts: the mode icon from acq_->ModeAcq, the
 * plot, and the caption from a hint or finAnnoncee_.
 */
#include "display/cinetiquemain.h"

#include "base/utilitaires.h"
#include "display/icones.h"
#include "display/modelegrille.h"
#include "display/oscillo.h"
#include "display/polices.h"
#include "display/valeurvoie.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {
// A hint "court|long": the short part is the tooltip, the long one goes to the caption.
void poseAide(QWidget* w, const QString& aide) {
    // indexOf gives -1 when there is no bar, and the whole text then goes to both places.
    // "Validation|Pour enregistrer…" gives the tooltip "Validation"; a leading bar leaves the
    // tooltip empty.
    const qsizetype barre = aide.indexOf(QLatin1Char('|'));
    w->setToolTip(barre < 0 ? aide : aide.left(barre));
    w->setStatusTip(barre < 0 ? aide : aide.mid(barre + 1));
}

QToolButton* bouton(QToolBar* barre, const QString& texte, const QString& nomIcone,
                    Qt::ToolButtonStyle style) {
    // Parented to the toolbar, which then owns and deletes the button.
    auto* b = new QToolButton(barre);
    b->setText(texte);
    b->setIcon(icone(nomIcone));
    b->setToolButtonStyle(style);
    b->setAutoRaise(true);
    barre->addWidget(b);
    return b;
}
} // namespace

QStringList TCinetiqueMain::ImagesBarres() {
    // Icon names used by the toolbars. "mode0" matches the name AfficheModeAcq builds for mode 0.
    return {QStringLiteral("fichier"),    QStringLiteral("ajouter"),  QStringLiteral("mode0"),
            QStringLiteral("aide"),       QStringLiteral("apropos"),  QStringLiteral("acquerir"),
            QStringLiteral("repere"),     QStringLiteral("defaire"),  QStringLiteral("stop"),
            QStringLiteral("raz"),        QStringLiteral("kalvento"), QStringLiteral("copier"),
            QStringLiteral("multimetre"), QStringLiteral("dosage")};
}

void TCinetiqueMain::CreeControles() {
    // The same title text that ShowHint restores; both strings must change together.
    setWindowTitle(QStringLiteral("Acquisition par appareils à sortie Telmira"));
    resize(1000, 680);
    // Must come first: ToolBar1, created there, is added to the central layout a few lines below.
    CreeBarres();

    auto* centre = new QWidget(this);
    auto* vertical = new QVBoxLayout(centre);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    CreePanelTemps();
    vertical->addWidget(PanelTemps);
    // ToolBar1 goes into the central layout rather than a toolbar area, so it sits under the time
    // panel and above the splitter.
    vertical->addWidget(ToolBar1);

    // The grid, the plot and the channel panels share the width as the user drags it; the plot
    // takes what the others leave.
    Separateur = new QSplitter(Qt::Horizontal, centre);
    Separateur->setObjectName(QStringLiteral("Separateur"));
    // Dragging a handle can never shrink a panel to nothing.
    Separateur->setChildrenCollapsible(false);
    CreeGrille();
    Separateur->addWidget(PanelGrid);
    // The plot is built with the splitter as parent; RedessineOscillo later casts this pointer
    // back to TOscillo.
    Oscillo = CreeOscillo(Separateur);
    Separateur->addWidget(Oscillo);
    CreePanelVoies();
    Separateur->addWidget(PanelVoies);
    Separateur->setStretchFactor(0, 0);
    Separateur->setStretchFactor(1, 1);
    Separateur->setStretchFactor(2, 0);
    vertical->addWidget(Separateur, 1);
    setCentralWidget(centre);

    StatusSouris = new QLabel(this);
    StatusSouris->setMinimumWidth(250);
    StatusClavier = new QLabel(this);
    StatusClavier->setMinimumWidth(50);
    statusBar()->addWidget(StatusSouris);
    // The mouse label keeps at least 250 pixels, and the keyboard label takes the remaining width.
    statusBar()->addWidget(StatusClavier, 1);
    StatusContinu = new QLabel(this);
    StatusContinu->setObjectName(QStringLiteral("StatusContinu"));
    // Permanent widgets sit at the right and are not covered by temporary status messages.
    statusBar()->addPermanentWidget(StatusContinu);
}

void TCinetiqueMain::CreeBarres() {
    ToolBar2 = new QToolBar(QStringLiteral("Commandes"), this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setIconSize(QSize(CoteImagesBarres, CoteImagesBarres));
    addToolBar(Qt::TopToolBarArea, ToolBar2);
    const auto cote = Qt::ToolButtonTextBesideIcon;
    FichierBtn = bouton(ToolBar2, QStringLiteral("Fichier"), QStringLiteral("fichier"), cote);
    AjouterBtn =
        bouton(ToolBar2, QStringLiteral("Ajouter appareil "), QStringLiteral("ajouter"), cote);
    ModeBtn = bouton(ToolBar2, QStringLiteral("Mode acquisition"), QStringLiteral("mode0"), cote);
    AideBtn = bouton(ToolBar2, QStringLiteral("Aide"), QStringLiteral("aide"), cote);
    AProposBtn = bouton(ToolBar2, QStringLiteral("A propos ..."), QStringLiteral("apropos"), cote);

    // Parented to the window, which owns it; the button only shows it.
    MenuFichier = new QMenu(this);
    EnregistreNouveauFichierItem =
        MenuFichier->addAction(QStringLiteral("Enregistre nouveau fichier"));
    EnregistreNouvellePageItem = MenuFichier->addAction(QStringLiteral("Enregistre nouvelle page"));
    // Starts disabled; nothing in this file enables it.
    EnregistreNouvellePageItem->setEnabled(false);
    // The comment and the constants must be reachable without a transfer to the analysis
    // program: they go into every file.
    PageItem = MenuFichier->addAction(QStringLiteral("Renseignements sur la page"));
    MenuFichier->addSeparator();
    ExporteGrapheItem = MenuFichier->addAction(QStringLiteral("Exporter le graphique…"));
    ImprimeItem = MenuFichier->addAction(QStringLiteral("Imprimer…"));
    ProgrammeAnalyseItem = MenuFichier->addAction(QStringLiteral("Programme d'analyse…"));
    MenuFichier->addSeparator();
    EnregistreConfigItem = MenuFichier->addAction(QStringLiteral("Enregistre configuration"));
    ChargeConfigItem = MenuFichier->addAction(QStringLiteral("Charge configuration"));
    MenuFichier->addSeparator();
    GestionAppareilsItem = MenuFichier->addAction(QStringLiteral("Gestion &appareils"));
    MenuFichier->addSeparator();
    ClasseItem = MenuFichier->addAction(QStringLiteral("Classe..."));
    VueClasseItem = MenuFichier->addAction(QStringLiteral("Vue de la classe"));
    MenuFichier->addSeparator();
    QuitterItem = MenuFichier->addAction(QStringLiteral("Quitter"));
    // Goes through QWidget::close, so the window's close handling runs as for any other close.
    connect(QuitterItem, &QAction::triggered, this, &QWidget::close);
    FichierBtn->setMenu(MenuFichier);
    // The menu opens at the first click, and the button triggers no command of its own.
    FichierBtn->setPopupMode(QToolButton::InstantPopup);

    ToolBar1 = new QToolBar(QStringLiteral("Acquisition"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(CoteImagesBarres, CoteImagesBarres));
    const auto dessous = Qt::ToolButtonTextUnderIcon;
    EnregistreBtn =
        bouton(ToolBar1, QStringLiteral("Acquérir"), QStringLiteral("acquerir"), dessous);
    RepereBtn = bouton(ToolBar1, QStringLiteral("Repère"), QStringLiteral("repere"), dessous);
    UndoBtn = bouton(ToolBar1, QStringLiteral("Défaire"), QStringLiteral("defaire"), dessous);
    StopBtn = bouton(ToolBar1, QStringLiteral("Stop"), QStringLiteral("stop"), dessous);
    ResetBtn = bouton(ToolBar1, QStringLiteral("RàZ"), QStringLiteral("raz"), dessous);
    KalventoSaveBtn =
        bouton(ToolBar1, QStringLiteral("Kalvento"), QStringLiteral("kalvento"), dessous);
    // No bar in the text, so the tooltip and the caption both get the whole sentence.
    poseAide(KalventoSaveBtn, QStringLiteral("Envoyer les données vers Kalvento"));
    CopyBtn = bouton(ToolBar1, QStringLiteral("Copier"), QStringLiteral("copier"), dessous);
    poseAide(CopyBtn, QStringLiteral("Copier les données dans le presse papiers"));
    PleinEcranBtn =
        bouton(ToolBar1, QStringLiteral("Multimètre"), QStringLiteral("multimetre"), dessous);
    // Checkable, so the button stays down while the multimeter view is on.
    PleinEcranBtn->setCheckable(true);
    BuretteBtn = bouton(ToolBar1, QStringLiteral("Dosage"), QStringLiteral("dosage"), dessous);
    poseAide(BuretteBtn, QStringLiteral("Réglage des paramètres du dosage (sensibilité ...) "));
    // At start only "Acquérir", "Multimètre" and "Dosage" are enabled; "Dosage" shows in the
    // burette mode only.
    for (QToolButton* b : {RepereBtn, UndoBtn, StopBtn, ResetBtn, KalventoSaveBtn, CopyBtn})
        b->setEnabled(false);
    BuretteBtn->setVisible(false);
    // QToolBar::addWidget wraps the button in an action: visibility goes through it.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == BuretteBtn) a->setVisible(false);
}

void TCinetiqueMain::CreePanelTemps() {
    PanelTemps = new QWidget(this);
    PanelTemps->setObjectName(QStringLiteral("PanelTemps"));
    auto* ligne = new QHBoxLayout(PanelTemps);
    ligne->setContentsMargins(6, 2, 6, 2);
    ligne->addWidget(new QLabel(QStringLiteral("Durée "), PanelTemps));
    DureeEdit = new QLineEdit(PanelTemps);
    DureeEdit->setObjectName(QStringLiteral("DureeEdit"));
    DureeEdit->setFixedWidth(80);
    ligne->addWidget(DureeEdit);
    auto* fleches = new QVBoxLayout;
    fleches->setSpacing(0);
    DureeSBUp = new QToolButton(PanelTemps);
    DureeSBUp->setArrowType(Qt::UpArrow);
    DureeSBUp->setFixedSize(18, 12);
    DureeSBDown = new QToolButton(PanelTemps);
    DureeSBDown->setArrowType(Qt::DownArrow);
    DureeSBDown->setFixedSize(18, 12);
    fleches->addWidget(DureeSBUp);
    fleches->addWidget(DureeSBDown);
    ligne->addLayout(fleches);
    // The characters a duration is typed with.
    DureeEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9: %'.imnsµ]*")), DureeEdit));
    ligne->addSpacing(16);
    DeltaLabel = new QLabel(PanelTemps);
    ligne->addWidget(DeltaLabel);
    DeltatSE = new QSpinBox(PanelTemps);
    DeltatSE->setObjectName(QStringLiteral("DeltatSE"));
    // The step accepts whole values from 1 to 60.
    DeltatSE->setRange(1, 60);
    ligne->addWidget(DeltatSE);
    ligne->addSpacing(16);
    NombreLabel = new QLabel(PanelTemps);
    NombreLabel->setObjectName(QStringLiteral("NombreLabel"));
    ligne->addWidget(NombreLabel);
    // The stretch keeps every control packed to the left when the window widens.
    ligne->addStretch(1);
}

void TCinetiqueMain::CreeGrille() {
    PanelGrid = new QWidget(this);
    PanelGrid->setObjectName(QStringLiteral("PanelGrid"));
    auto* cadre = new QVBoxLayout(PanelGrid);
    cadre->setContentsMargins(0, 0, 0, 0);
    // The rows come once the row numbers are hidden: a header that shows nothing is never
    // measured.
    Grid = new QTableView(PanelGrid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setDefaultSectionSize(80);
    Grid->verticalHeader()->setDefaultSectionSize(24);
    // Built on *acq_, so acq_ must be set before CreeControles runs.
    modeleGrille = new TModeleGrille(*acq_, Grid);
    // Five columns to start, matching the five 80-pixel columns allowed by the panel's maximum
    // width.
    modeleGrille->Colonnes(QStringList(5, QString()), QStringList(5, QString()));
    Grid->setModel(modeleGrille);
    // Rows 0 and 1 (names and units) must stay in sight while the samples scroll: the model
    // keeps them as rows but the column header shows them.
    Grid->setRowHidden(0, true);
    Grid->setRowHidden(1, true);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The grid is read-only; samples change only through the model.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cadre->addWidget(Grid);
    PanelGrid->setMinimumWidth(120);
    // Five 80-pixel columns plus 16 pixels: 416 at most.
    PanelGrid->setMaximumWidth(5 * 80 + 16);
}

void TCinetiqueMain::CreePanelVoies() {
    PanelVoies = new QWidget(this);
    PanelVoies->setObjectName(QStringLiteral("PanelVoies"));
    // setFixedWidth also sets the minimum width, which gives the 210 used for PanelDuree below.
    PanelVoies->setFixedWidth(210);
    auto* pile = new QVBoxLayout(PanelVoies);
    pile->setContentsMargins(2, 2, 2, 2);
    pile->setSpacing(2);
    // One hidden box per channel, up to Tgraphe::MaxVoies; the dynamic "Tag" property keeps each
    // box's channel number, 0 to MaxVoies − 1.
    for (int v = 0; v < Tgraphe::MaxVoies; ++v) {
        auto* cadre = new QGroupBox(PanelVoies);
        cadre->setProperty("Tag", v);
        cadre->setFixedHeight(60);
        cadre->setCursor(Qt::PointingHandCursor);
        // The leading bar leaves the tooltip empty: the text goes only to the caption.
        poseAide(cadre, QStringLiteral("|cliquer pour modifier la grandeur à mesurer"));
        auto* valeur = new TValeurVoie(cadre);
        // A point size of -1 keeps the default size and changes only the family.
        valeur->setFont(QFont(FamilleInstallee(QStringLiteral("Courier New")), -1));
        // Placed by hand, not by a layout: the indicator at x 168 with width 18 ends at 186,
        // inside the 210-pixel box.
        valeur->move(8, 24);
        auto* stable = new TIndicateurStable(cadre);
        stable->setCheckable(true);
        stable->setFixedSize(18, 18);
        stable->move(168, 4);
        cadre->hide();
        pile->addWidget(cadre);
    }
    ClavierGB = new QGroupBox(QStringLiteral("Clavier"), PanelVoies);
    ClavierGB->setObjectName(QStringLiteral("ClavierGB"));
    poseAide(ClavierGB, QStringLiteral("|Entrée les données au caliver et valider"));
    auto* ligne = new QHBoxLayout(ClavierGB);
    ClavierEdit = new QLineEdit(ClavierGB);
    ClavierEdit->setObjectName(QStringLiteral("ClavierEdit"));
    poseAide(ClavierEdit,
             QStringLiteral("|Pour enregistrer la valeur, valider par la touche entrée"));
    ValideClavierBtn = new QToolButton(ClavierGB);
    ValideClavierBtn->setIcon(icone(QStringLiteral("valider")));
    poseAide(ValideClavierBtn,
             QStringLiteral(
                 "Validation|Pour enregistrer frapper la touche entrée ou cliquer ce bouton"));
    ligne->addWidget(ClavierEdit);
    ligne->addWidget(ValideClavierBtn);
    // Hidden at start, like the channel boxes.
    ClavierGB->hide();
    pile->addWidget(ClavierGB);
    // The stretch pushes the guide, the problem label and the duration to the bottom of the panel.
    pile->addStretch(1);

    // What a newcomer does first, while no instrument is set up.
    LabelGuide = new QLabel(PanelVoies);
    LabelGuide->setObjectName(QStringLiteral("LabelGuide"));
    LabelGuide->setWordWrap(true);
    pile->addWidget(LabelGuide);

    LabelPb = new QLabel(PanelVoies);
    LabelPb->setObjectName(QStringLiteral("LabelPb"));
    QPalette rouge = LabelPb->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    LabelPb->setPalette(rouge);
    // A refused port's reason and remedy are read whole, not cut at the panel's width.
    LabelPb->setWordWrap(true);
    pile->addWidget(LabelPb);

    PanelDuree = new QLabel(QStringLiteral("00:00:00"), PanelVoies);
    PanelDuree->setObjectName(QStringLiteral("PanelDuree"));
    PanelDuree->setAlignment(Qt::AlignCenter);
    PanelDuree->setAutoFillBackground(true);
    QPalette titre = PanelDuree->palette();
    // The background takes the active highlight colour; without autoFillBackground a label paints
    // no background at all.
    titre.setColor(QPalette::Window, titre.color(QPalette::Active, QPalette::Highlight));
    titre.setColor(QPalette::WindowText, Qt::white);
    PanelDuree->setPalette(titre);
    QFont gras = PanelDuree->font();
    gras.setBold(true);
    gras.setPixelSize(24);
    PanelDuree->setFont(gras);
    // A fixed size: the count that changes at every sample never lays the panel out again.
    const QMargins marges = pile->contentsMargins();
    // 210 minus the 2-pixel margins on each side gives 206 × 40.
    PanelDuree->setFixedSize(PanelVoies->minimumWidth() - marges.left() - marges.right(), 40);
    pile->addWidget(PanelDuree);
}

void TCinetiqueMain::AfficheModeAcq() {
    // ModeAcq 0 gives "mode0", the icon the button starts with; each mode needs a matching icon
    // name.
    ModeBtn->setIcon(icone(QStringLiteral("mode") + QString::number(int(acq_->ModeAcq))));
}

void TCinetiqueMain::RedessineOscillo() {
    // Null until CreeControles has built the plot, and then the call does nothing.
    if (Oscillo) static_cast<TOscillo*>(Oscillo)->redessine();
}

void TCinetiqueMain::ShowHint(const QString& hint) {
    // The caption carries the long hint of the control under the mouse, and the window's
    // own caption again when there is none.
    const QString titre = QStringLiteral("Acquisition par appareils à sortie Telmira");
    // A run that ended by itself says so in the caption until the next one starts.
    setWindowTitle(!hint.isEmpty()          ? hint
                   : finAnnoncee_.isEmpty() ? titre
                                            : finAnnoncee_ + QStringLiteral(" — ") + titre);
}
