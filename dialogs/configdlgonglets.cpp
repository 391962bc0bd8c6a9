/*
 * Builds the pages of the device configuration dialog's tab widget, Notebook. Each Cree… method
 * makes one page, fills it with captioned edits, spin boxes, radio groups and check boxes, keeps
 * the controls in the dialog's members and adds the page as a tab. The tabs therefore appear in
 * the order these methods are called. A radio group is a group box holding a QButtonGroup named
 * "boutons", which boutonsDe finds again so the choice can be read or set by index. Some value
 * changes reach the dialog's handlers only while majEnCours_ is false, so values written into the
 * controls by code do not run those handlers.
 */
#include "dialogs/configdlg.h"
#include "dialogs/filtreclavier.h"
#include "dialogs/groupesconfig.h"

#include "base/cp1252.h"
#include "base/dialogues.h"
#include "base/utilitaires.h"
#include "dialogs/ecran.h"
#include "dialogs/envoimemo.h"
#include "dialogs/setrs232rg.h"
#include "dialogs/testdlg.h"
#include "instruments/appareil.h"
#include "instruments/listeappareil.h"
#include "instruments/notation.h"
#include "serial/lignesrecues.h"
#include "serial/voiesserie.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

// The tabs of the device configuration dialog: their controls and captions.

using namespace configdlg;

namespace {
// Makes a group box of radio buttons laid out column by column. Each button's id in the inner
// QButtonGroup is its index in items, so the checked id is the index of the chosen item. The group
// must be named "boutons", because boutonsDe looks it up by that name among direct children.
QGroupBox* groupeRadio(const QString& titre, const QStringList& items, int colonnes,
                       const char* nom, QWidget* parent) {
    auto* RG = new QGroupBox(titre, parent);
    RG->setObjectName(QLatin1String(nom));
    auto* grille = new QGridLayout(RG);
    auto* groupe = new QButtonGroup(RG);
    groupe->setObjectName(QStringLiteral("boutons"));
    // This is the number of rows per column, rounded up. For example, 11 items in 2 columns give 6
    // rows, so item i goes to row i % 6 and column i / 6, and the first column fills before the
    // second. colonnes must be at least 1. With no items lignes is 0, but the loop never runs.
    const int lignes = int((items.size() + colonnes - 1) / colonnes);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], RG);
        groupe->addButton(b, i);
        grille->addWidget(b, i % lignes, i / lignes);
    }
    return RG;
}

// A control under its caption, in a frame of its own so that both hide together.
template <typename T>
T* sousTitre(QGridLayout* grille, int ligne, int colonne, const QString& titre, const char* nom,
             QWidget* parent, QLabel** etiquette = nullptr) {
    // The frame holds the caption and the control with no margins, so the pair fills a single grid
    // cell and hiding the frame hides both.
    auto* cadre = new QWidget(parent);
    auto* pile = new QVBoxLayout(cadre);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(2);
    auto* texte = new QLabel(titre, cadre);
    auto* controle = new T(cadre);
    controle->setObjectName(QLatin1String(nom));
    // As the caption's buddy, the control takes the focus when the caption's & mnemonic is used.
    texte->setBuddy(controle);
    pile->addWidget(texte);
    pile->addWidget(controle);
    grille->addWidget(cadre, ligne, colonne);
    // When etiquette is given, it receives the caption so the caller can change or hide it later,
    // as is done for LabelDemande and LabelDemandeBis.
    if (etiquette) *etiquette = texte;
    return controle;
}

// Makes a captioned spin box bounded to mini..maxi. QSpinBox refuses values typed outside that
// range.
QSpinBox* spin(QGridLayout* grille, int ligne, int colonne, const QString& titre, int mini,
               int maxi, const char* nom, QWidget* parent) {
    auto* s = sousTitre<QSpinBox>(grille, ligne, colonne, titre, nom, parent);
    s->setRange(mini, maxi);
    return s;
}
} // namespace

// Builds the "Grandeur" tab: quantity name, symbol, unit, device name, minimum and maximum, number
// of digits shown and drift limit.
void TConfigDlg::CreeGrandeur() {
    auto* page = new QWidget;
    auto* grille = new QGridLayout(page);
    nomGrandeurCombo = sousTitre<QComboBox>(grille, 0, 0, QStringLiteral("Type de grandeur"),
                                            "nomGrandeurCombo", page);
    // The combo is editable so that a quantity not in grandeurs can be typed. NoInsert keeps typed
    // text out of the list, so the item indices stay those of grandeurs (indexAutre, 8, is
    // "Autre").
    nomGrandeurCombo->setEditable(true);
    nomGrandeurCombo->addItems(grandeurs);
    nomGrandeurCombo->setInsertPolicy(QComboBox::NoInsert);
    EditSymbole =
        sousTitre<QLineEdit>(grille, 0, 1, QStringLiteral("Symbole"), "EditSymbole", page);
    EditSymbole->setMaxLength(8);
    EditUnite = sousTitre<QLineEdit>(grille, 0, 2, QStringLiteral("Unité"), "EditUnite", page);
    auto* nom = new QGridLayout;
    EditNomAppareil =
        sousTitre<QLineEdit>(nom, 0, 0, QStringLiteral("Nom appareil"), "EditNomAppareil", page);
    // Only these four boxes are marked, so Ctrl+letter types Greek letters in them while every
    // other box keeps its standard shortcuts. For the combo, its inner line edit is the widget
    // marked.
    TFiltreClavier::permetGrec(
        {nomGrandeurCombo->lineEdit(), EditSymbole, EditUnite, EditNomAppareil});
    // The device name row spans the three columns of the row above.
    grille->addLayout(nom, 1, 0, 1, 3);

    auto* valeurs = new QGroupBox(QStringLiteral("Valeurs"), page);
    auto* grilleValeurs = new QGridLayout(valeurs);
    EditMin =
        sousTitre<QLineEdit>(grilleValeurs, 0, 0, QStringLiteral("Minimum"), "EditMin", valeurs);
    EditMax =
        sousTitre<QLineEdit>(grilleValeurs, 1, 0, QStringLiteral("Maximum"), "EditMax", valeurs);
    grille->addWidget(valeurs, 2, 0);
    auto* affichage = new QGroupBox(QStringLiteral("Affichage"), page);
    auto* grilleAffichage = new QGridLayout(affichage);
    // The number of digits shown is bounded to 2..7.
    PrecisionSE = spin(grilleAffichage, 0, 0, QStringLiteral("Nombre de chiffres"), 2, 7,
                       "PrecisionSE", affichage);
    grilleAffichage->setRowStretch(1, 1);
    grille->addWidget(affichage, 2, 1);
    auto* derive = new QGroupBox(QStringLiteral("Controle de dérive"), page);
    auto* grilleDerive = new QGridLayout(derive);
    DeriveEdit = sousTitre<QLineEdit>(grilleDerive, 0, 0, QStringLiteral("Ecart maxi"),
                                      "DeriveEdit", derive);
    DeriveEdit->setMaxLength(8);
    grilleDerive->setRowStretch(1, 1);
    grille->addWidget(derive, 2, 2);
    // Stretching the empty row below keeps the groups at the top when the page grows taller.
    grille->setRowStretch(3, 1);
    Notebook->addTab(page, QStringLiteral("Grandeur"));

    // The lambda guard runs PrecisionSEChange only when majEnCours_ is false.
    connect(PrecisionSE, &QSpinBox::valueChanged, this, [this] {
        if (!majEnCours_) PrecisionSEChange();
    });
}

// Builds the "Voie série" tab: the Comports group, the speed, parity, data-bit and stop-bit radio
// groups, and the flow-control boxes.
void TConfigDlg::CreeVoieSerie() {
    auto* page = new QWidget;
    auto* grille = new QGridLayout(page);
    Comports = new QGroupBox(QStringLiteral("&Com par défaut"), page);
    Comports->setObjectName(QStringLiteral("Comports"));
    // No pointer to this layout is kept. It becomes Comports' layout, which Comports->layout()
    // returns, and it starts empty here.
    new QGridLayout(Comports);
    grille->addWidget(Comports, 0, 0, 1, 4);
    // There is one radio button per entry of vitesses, in the same order, so the checked id
    // indexes vitesses (indexVitesseDefaut is the entry for 19200).
    QStringList bauds;
    for (const qint32 v : vitesses)
        bauds << QString::number(v);
    BaudsRG = groupeRadio(QStringLiteral("&Vitesse"), bauds, 2, "BaudsRG", page);
    // The speed group spans rows 1 and 2 of column 0.
    grille->addWidget(BaudsRG, 1, 0, 2, 1);
    // The parity ids are 0..4, in the order Sans, Impaire, Paire, Marque, Espace.
    ParityRG =
        groupeRadio(QStringLiteral("&Parité"),
                    {QStringLiteral("Sans"), QStringLiteral("Impaire"), QStringLiteral("Paire"),
                     QStringLiteral("Marque"), QStringLiteral("Espace")},
                    1, "ParityRG", page);
    grille->addWidget(ParityRG, 1, 1, 2, 1);
    // Id 0 means 8 data bits and id 3 means 5, so the bit count is 8 minus the id.
    DatabitsRG = groupeRadio(
        QStringLiteral("bits de &Données"),
        {QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")}, 1,
        "DatabitsRG", page);
    grille->addWidget(DatabitsRG, 1, 2, 2, 1);
    // Id 0 means one stop bit and id 1 means two.
    StopbitsRG = groupeRadio(QStringLiteral("bits de &Stop"),
                             {QStringLiteral("1"), QStringLiteral("2")}, 1, "StopbitsRG", page);
    grille->addWidget(StopbitsRG, 1, 3);
    auto* controle = new QGroupBox(QStringLiteral("&Contrôle:"), page);
    auto* pileControle = new QVBoxLayout(controle);
    RTSCTSbox = new QCheckBox(QStringLiteral("RTS/CTS"), controle);
    RTSCTSbox->setObjectName(QStringLiteral("RTSCTSbox"));
    XonXoffBox = new QCheckBox(QStringLiteral("Protocole Xon Xoff"), controle);
    XonXoffBox->setObjectName(QStringLiteral("XonXoffBox"));
    pileControle->addWidget(RTSCTSbox);
    pileControle->addWidget(XonXoffBox);
    grille->addWidget(controle, 2, 3);
    grille->setRowStretch(3, 1);
    Notebook->addTab(page, QStringLiteral("Voie série"));
}

// Builds the "Format des données" tab: the sending and format choices, the delay, the separator,
// the position of the data in the received text, the texts exchanged with the device, and the
// reading options.
void TConfigDlg::CreeFormat() {
    auto* page = new QWidget;
    auto* grille = new QGridLayout(page);

    auto* gauche = new QVBoxLayout;
    // Ids: 0 is "sur demande" and 1 is "en continu".
    EnvoiDonneesRG = groupeRadio(QStringLiteral("Envoi des données"),
                                 {QStringLiteral("sur demande"), QStringLiteral("en continu")}, 1,
                                 "EnvoiDonneesRG", page);
    FixeRG = groupeRadio(QStringLiteral("Format des données"),
                         {QStringLiteral("variable"), QStringLiteral("fixe")}, 1, "FixeRG", page);
    gauche->addWidget(EnvoiDonneesRG);
    gauche->addWidget(FixeRG);

    auto* delai = new QGroupBox(QStringLiteral("Délai mini entre mesures (ms)"), page);
    auto* ligneDelai = new QHBoxLayout(delai);
    // The delay is a plain line edit beside two arrow buttons. The arrows change nothing
    // themselves; their clicks go to DelaiSpinUpClick and DelaiSpinDownClick.
    DelaiEdit = new QLineEdit(delai);
    DelaiEdit->setObjectName(QStringLiteral("DelaiEdit"));
    DelaiEdit->setMaximumWidth(80);
    auto* fleches = new QVBoxLayout;
    fleches->setSpacing(0);
    DelaiSpinUp = new QToolButton(delai);
    DelaiSpinUp->setObjectName(QStringLiteral("DelaiSpinUp"));
    DelaiSpinUp->setArrowType(Qt::UpArrow);
    DelaiSpinDown = new QToolButton(delai);
    DelaiSpinDown->setObjectName(QStringLiteral("DelaiSpinDown"));
    DelaiSpinDown->setArrowType(Qt::DownArrow);
    for (QToolButton* f : {DelaiSpinUp, DelaiSpinDown}) {
        // With zero spacing, the two 22 by 13 buttons stack into one 26-pixel-high column beside
        // the edit.
        f->setFixedSize(22, 13);
        fleches->addWidget(f);
    }
    ligneDelai->addWidget(DelaiEdit);
    ligneDelai->addLayout(fleches);
    ligneDelai->addStretch(1);
    gauche->addWidget(delai);

    auto* separateur = new QGroupBox(QStringLiteral("Séparateur des chiffres"), page);
    auto* grilleSeparateur = new QGridLayout(separateur);
    // The separator is given as a character code from 0 to 255.
    SeparateurSE = spin(grilleSeparateur, 0, 0, QStringLiteral("Code ASCII"), 0, 255,
                        "SeparateurSE", separateur);
    gauche->addWidget(separateur);
    gauche->addStretch(1);
    grille->addLayout(gauche, 0, 0, 2, 1);

    auto* position = new QGroupBox(QStringLiteral("Position des données"), page);
    auto* grillePosition = new QGridLayout(position);
    NbreCaracSE = spin(grillePosition, 0, 0, QStringLiteral("Nombre de carac."), 0, 4096,
                       "NbreCaracSE", position);
    NbreLignesSE = spin(grillePosition, 1, 0, QStringLiteral("Nombre de lignes"), 0, 255,
                        "NbreLignesSE", position);
    // The first character number may be negative, from -50 up to 100.
    PosDebutSE = spin(grillePosition, 2, 0, QStringLiteral("Numéro premier carac."), -50, 100,
                      "PosDebutSE", position);
    NumeroOrdreSE = spin(grillePosition, 3, 0, QStringLiteral("Numéro d'ordre"), 1, 255,
                         "NumeroOrdreSE", position);
    grillePosition->setRowStretch(4, 1);
    grille->addWidget(position, 0, 1, 2, 1);

    auto* textes = new QGroupBox(QStringLiteral("Textes"), page);
    auto* grilleTextes = new QGridLayout(textes);
    // The captions of the request and of the other text before the data are kept so they can be
    // relabelled later.
    EditDemande = sousTitre<QLineEdit>(grilleTextes, 0, 0, QStringLiteral("Demande"), "EditDemande",
                                       textes, &LabelDemande);
    EditDemandeBis =
        sousTitre<QLineEdit>(grilleTextes, 1, 0, QStringLiteral("Autre texte avant les données"),
                             "EditDemandeBis", textes, &LabelDemandeBis);
    EditInit = sousTitre<QLineEdit>(grilleTextes, 2, 0, QStringLiteral("Chaine d'initialisation"),
                                    "EditInit", textes);
    EditFin = sousTitre<QLineEdit>(grilleTextes, 3, 0, QStringLiteral("Chaine de libération"),
                                   "EditFin", textes);
    auto* verif = new QGridLayout;
    EditVerif = sousTitre<QLineEdit>(verif, 0, 0,
                                     QStringLiteral("Texte après les données (pour vérification)"),
                                     "EditVerif", textes);
    // The check position, 0..16, sits beside the check text. Column 0 stretches so that the edit
    // takes the spare width.
    NumVerifSE = spin(verif, 0, 1, QStringLiteral("Position"), 0, 16, "NumVerifSE", textes);
    verif->setColumnStretch(0, 1);
    grilleTextes->addLayout(verif, 4, 0);
    grilleTextes->setRowStretch(5, 1);
    grille->addWidget(textes, 0, 2, 2, 1);
    // The texts group takes the page's spare width.
    grille->setColumnStretch(2, 1);

    auto* cases = new QGridLayout;
    LectureCoeffCB = new QCheckBox(QStringLiteral("Lecture du préfixe de l'unité"), page);
    LectureCoeffCB->setObjectName(QStringLiteral("LectureCoeffCB"));
    LectureNomUniteCB = new QCheckBox(QStringLiteral("Lecture de l'unité"), page);
    LectureNomUniteCB->setObjectName(QStringLiteral("LectureNomUniteCB"));
    DepassementCB = new QCheckBox(QStringLiteral("Eliminer hors mini..maxi"), page);
    DepassementCB->setObjectName(QStringLiteral("DepassementCB"));
    DepassementCB->setToolTip(QStringLiteral("Suppression des valeurs en dehors de mini..maxi"));
    lectureStabCB = new QCheckBox(QStringLiteral("Lecture de la stabilité"), page);
    lectureStabCB->setObjectName(QStringLiteral("lectureStabCB"));
    cases->addWidget(LectureCoeffCB, 0, 0);
    cases->addWidget(LectureNomUniteCB, 0, 1);
    cases->addWidget(DepassementCB, 1, 0);
    cases->addWidget(lectureStabCB, 1, 1);
    grille->addLayout(cases, 2, 0, 1, 3);
    Notebook->addTab(page, QStringLiteral("Format des données"));

    // idClicked passes the button's id, which is the index of the item chosen.
    connect(boutonsDe(EnvoiDonneesRG), &QButtonGroup::idClicked, this,
            &TConfigDlg::EnvoiDonneesRGClick);
    connect(boutonsDe(FixeRG), &QButtonGroup::idClicked, this, &TConfigDlg::FixeRGClick);
    connect(DelaiSpinUp, &QToolButton::clicked, this, &TConfigDlg::DelaiSpinUpClick);
    connect(DelaiSpinDown, &QToolButton::clicked, this, &TConfigDlg::DelaiSpinDownClick);
    // The same guard applies: PosDebutSEChange runs only when majEnCours_ is false.
    connect(PosDebutSE, &QSpinBox::valueChanged, this, [this] {
        if (!majEnCours_) PosDebutSEChange();
    });
}

// The "Aide pilotage" tab is one editable text box without line wrapping, so long lines scroll
// sideways.
void TConfigDlg::CreeAidePilotage() {
    auto* page = new QWidget;
    auto* pile = new QVBoxLayout(page);
    PilotageMemo = new QPlainTextEdit(page);
    PilotageMemo->setObjectName(QStringLiteral("PilotageMemo"));
    PilotageMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    pile->addWidget(PilotageMemo);
    Notebook->addTab(page, QStringLiteral("Aide pilotage"));
}

// The "Pilotage" tab holds a read-only log, Memo1, an order line and three send buttons, each
// wired to its own handler.
void TConfigDlg::CreePilotage() {
    auto* page = new QWidget;
    auto* pile = new QVBoxLayout(page);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    pile->addWidget(Memo1, 1);
    auto* ligne = new QHBoxLayout;
    auto* etiquette = new QLabel(QStringLiteral("Ordre à envoyer"), page);
    OrdreEdit = new QLineEdit(page);
    OrdreEdit->setObjectName(QStringLiteral("OrdreEdit"));
    // The dialog's eventFilter sees OrdreEdit's events before the edit does.
    OrdreEdit->installEventFilter(this);
    etiquette->setBuddy(OrdreEdit);
    ligne->addWidget(etiquette);
    ligne->addWidget(OrdreEdit, 1);
    pile->addLayout(ligne);
    auto* envois = new QHBoxLayout;
    // Bouton turns autoDefault off, so none of these buttons takes Enter pressed in OrdreEdit.
    EnvoiBtn = Bouton(QStringLiteral("Envoyer"), "EnvoiBtn", page);
    EnvoiCRBtn = Bouton(QStringLiteral("Envoyer + CR"), "EnvoiCRBtn", page);
    EnvoiCRLFBtn = Bouton(QStringLiteral("Envoyer + CR + LF"), "EnvoiCRLFBtn", page);
    for (QPushButton* b : {EnvoiBtn, EnvoiCRBtn, EnvoiCRLFBtn})
        envois->addWidget(b);
    envois->addStretch(1);
    pile->addLayout(envois);
    Notebook->addTab(page, QStringLiteral("Pilotage"));
    connect(EnvoiBtn, &QPushButton::clicked, this, &TConfigDlg::EnvoiClick);
    connect(EnvoiCRBtn, &QPushButton::clicked, this, &TConfigDlg::EnvoiCRClick);
    connect(EnvoiCRLFBtn, &QPushButton::clicked, this, &TConfigDlg::EnvoiCRLFClick);
}
