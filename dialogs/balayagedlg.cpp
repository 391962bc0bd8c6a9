/*
 * A dialog that edits a TReglagesBalayage in place. It covers the acquisition mode, the time base,
 * the master device's abscissa and beep, the keyboard quantity, the burette port and its test,
 * continuous recording and the serial trace flag. Each mode radio id is also the index of its page
 * in the QStackedWidget and is cast to TModeAcq, so the item order, the page order and the enum
 * must agree. FormActivate loads the widgets at each non-spontaneous showing. The time-base
 * controls write reglages_ as they change, while the other fields are written only in OKBtnClick.
 * done stores the trace flag whatever the result. Burette actions go through the caller's
 * crochets, and their buttons are disabled when a hook is empty.
 */
#include "dialogs/balayagedlg.h"

#include "base/dialogues.h"
#include "base/sons.h"
#include "base/utilitaires.h"
#include "dialogs/aide.h"
#include "dialogs/filtreclavier.h"
#include "dialogs/setrs232rg.h"
#include "serial/dossiertraces.h"
#include "settings/duree.h"
#include "settings/testburette.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Number of columns for the burette's serial-port radio buttons.
constexpr int colonnesPortsBurette = 6;
// sujetAide maps 4 to the "modes" page.
constexpr int numeroAideBalayage = 4;

// The index of each item becomes its button id, its page index and its TModeAcq value.
const QStringList& itemsModes() {
    static const QStringList items = {
        QStringLiteral("Balayage temporel"), QStringLiteral("Frappe de la barre d'espace"),
        QStringLiteral("à chaque envoi de l'appareil"), QStringLiteral("Entrée clavier"),
        QStringLiteral("Burette Schott Titronic")};
    return items;
}

// The selected index is stored as CodeBeep. Index 0, "Aucun", plays nothing.
const QStringList& itemsSons() {
    static const QStringList items = {QStringLiteral("Aucun"),      QStringLiteral("Standard "),
                                      QStringLiteral("Asterisque"), QStringLiteral("Exclamation"),
                                      QStringLiteral("Main"),       QStringLiteral("Question"),
                                      QStringLiteral("Defaut")};
    return items;
}

// Radio buttons of a group laid in columns filled top to bottom, ids in item order.
QButtonGroup* remplitGroupe(QGroupBox* boite, const QStringList& items, int colonnes) {
    auto* grille = new QGridLayout(boite);
    auto* groupe = new QButtonGroup(boite);
    // The row count is rounded up: 5 modes in 2 columns give 3 rows, so k = 0..2 fill column 0 and
    // k = 3..4 fill column 1. An empty list gives 0 rows and the loop never divides.
    const int lignes = int(items.size() + colonnes - 1) / colonnes;
    for (int k = 0; k < items.size(); ++k) {
        auto* b = new QRadioButton(items[k], boite);
        groupe->addButton(b, k);
        grille->addWidget(b, k % lignes, k / lignes);
    }
    // The stretch row after the last button keeps the buttons at the top of the box.
    grille->setRowStretch(lignes, 1);
    return groupe;
}

void coche(QButtonGroup* groupe, int id) {
    // An id with no button is ignored, which leaves the previous choice checked.
    if (QAbstractButton* b = groupe->button(id)) b->setChecked(true);
}

QString nombreEcran(double x) {
    return FormatGeneral(x, 15, 1, separateurDecimal());
}

// The folder as the user reads it: the home folder shortened to "~".
QString dossierLisible(const QString& dossier) {
    // The check on "/" after the home path stops "/home/ab" from matching home "/home/a". With
    // home "/home/a", "/home/a/x" is shown as "~/x". Paths outside home are shown with native
    // separators.
    const QString maison = QDir::homePath();
    if (dossier == maison || dossier.startsWith(maison + QLatin1Char('/')))
        return QLatin1Char('~') + dossier.mid(maison.size());
    return QDir::toNativeSeparators(dossier);
}
} // namespace

// The page order below must match the mode ids, because the mode's id is passed as the page index.
TBalayageDlg::TBalayageDlg(TReglagesBalayage& reglages, TNumeroCom& NumeroCom,
                           TCrochetsBalayage crochets, QWidget* parent)
    : QDialog(parent), reglages_(reglages), NumeroCom_(NumeroCom), crochets_(std::move(crochets)) {
    setObjectName(QStringLiteral("BalayageDlg"));
    setWindowTitle(QStringLiteral("Mode d'acquisition"));
    auto* pile = new QVBoxLayout(this);

    auto* haut = new QHBoxLayout;
    ModeAcqRG = new QGroupBox(QStringLiteral("Mode d'acquisition"), this);
    ModeAcqRG->setObjectName(QStringLiteral("ModeAcqRG"));
    ModeAcqGroupe = remplitGroupe(ModeAcqRG, itemsModes(), 2);
    connect(ModeAcqGroupe, &QButtonGroup::idClicked, this, &TBalayageDlg::ModeAcqRGClick);
    haut->addWidget(ModeAcqRG);

    // A page per mode, without tabs: the page shown is always the selected mode's.
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setFrameShape(QFrame::StyledPanel);
    Pages->setMinimumWidth(400);
    Pages->addWidget(CreePageTemps());
    Pages->addWidget(CreePageBarre());
    Pages->addWidget(CreePageMaitre());
    Pages->addWidget(CreePageClavier());
    Pages->addWidget(CreePageBurette());
    haut->addWidget(Pages, 1);
    pile->addLayout(haut, 1);
    pile->addWidget(CreeContinu());

    TraceCB = new QCheckBox(
        QStringLiteral("Sauvegarde du dialogue ordinateur-appareil dans des fichiers .TRC et .LOG"),
        this);
    TraceCB->setObjectName(QStringLiteral("TraceCB"));
    // The stored trace flag is copied into reglages_ at once, so the settings hold it before the
    // first showing.
    TraceCB->setChecked(LitTraceActive());
    reglages_.TraceActive = TraceCB->isChecked();
    pile->addWidget(TraceCB);
    const QString dossier = dossierTraces();
    DossierTraceLabel = new QLabel(
        QStringLiteral("Fichiers telmira_&lt;port&gt;&lt;lettre&gt;.trc et .log rangés dans "
                       "<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(dossier).toString(QUrl::FullyEncoded),
                 dossierLisible(dossier).toHtmlEscaped()),
        this);
    DossierTraceLabel->setObjectName(QStringLiteral("DossierTraceLabel"));
    DossierTraceLabel->setTextFormat(Qt::RichText);
    DossierTraceLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    DossierTraceLabel->setIndent(20);
    DossierTraceLabel->setToolTip(QDir::toNativeSeparators(dossier));
    connect(DossierTraceLabel, &QLabel::linkActivated, this, [dossier] {
        // Made before the first trace is written, so that it can be opened.
        QDir().mkpath(dossier);
        QDesktopServices::openUrl(QUrl::fromLocalFile(dossier));
    });
    pile->addWidget(DossierTraceLabel);

    auto* boutons = new QHBoxLayout;
    HelpBtn = new QPushButton(QStringLiteral("Aide"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setVisible(aideDisponible());
    boutons->addWidget(HelpBtn);
    boutons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Annuler"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    boutons->addWidget(OKBtn);
    boutons->addWidget(CancelBtn);
    pile->addLayout(boutons);
    // Only OK stays the default, so Enter closes through OKBtnClick. Enter in the duration box is
    // caught earlier by eventFilter.
    for (QPushButton* b : {HelpBtn, CancelBtn})
        b->setAutoDefault(false);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TBalayageDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TBalayageDlg::HelpBtnClick);
    // F1 opens the same page as the Aide button.
    installeToucheAide(this, sujetAide(numeroAideBalayage));
}

QWidget* TBalayageDlg::CreePageTemps() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageTemps"));
    auto* pile = new QVBoxLayout(page);
    auto* balayage = new QGroupBox(QStringLiteral("Balayage"), page);
    auto* grille = new QGridLayout(balayage);

    grille->addWidget(new QLabel(QStringLiteral("Durée totale :"), balayage), 0, 0);
    Duree = new QLineEdit(balayage);
    Duree->setObjectName(QStringLiteral("Duree"));
    Duree->setFixedWidth(90);
    // The keys of the main window's duration box; ":" stays so that a time can be retyped.
    Duree->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9: %'.imnsµ]*")), Duree));
    // Lets eventFilter take Enter before the dialog uses it to press OK.
    Duree->installEventFilter(this);
    // editingFinished also fires when focus leaves the box, so a typed duration is taken without
    // pressing Enter.
    connect(Duree, &QLineEdit::editingFinished, this, [this] { DureeExit(); });
    grille->addWidget(Duree, 0, 1);
    auto* fleches = new QVBoxLayout;
    fleches->setSpacing(0);
    DureeSBUp = new QToolButton(balayage);
    DureeSBUp->setObjectName(QStringLiteral("DureeSBUp"));
    DureeSBUp->setArrowType(Qt::UpArrow);
    DureeSBUp->setFixedSize(20, 13);
    // Holding an arrow steps the duration repeatedly; each step is one call to the duration's next
    // or previous rule.
    DureeSBUp->setAutoRepeat(true);
    DureeSBDown = new QToolButton(balayage);
    DureeSBDown->setObjectName(QStringLiteral("DureeSBDown"));
    DureeSBDown->setArrowType(Qt::DownArrow);
    DureeSBDown->setFixedSize(20, 13);
    DureeSBDown->setAutoRepeat(true);
    fleches->addWidget(DureeSBUp);
    fleches->addWidget(DureeSBDown);
    grille->addLayout(fleches, 0, 2, Qt::AlignLeft);
    connect(DureeSBUp, &QToolButton::clicked, this, &TBalayageDlg::DureeSBUpClick);
    connect(DureeSBDown, &QToolButton::clicked, this, &TBalayageDlg::DureeSBDownClick);

    DeltatLabel = new QLabel(QStringLiteral("δt(s)="), balayage);
    DeltatLabel->setObjectName(QStringLiteral("DeltatLabel"));
    grille->addWidget(DeltatLabel, 1, 0);
    DeltatSpin = new QSpinBox(balayage);
    DeltatSpin->setObjectName(QStringLiteral("DeltatSpin"));
    // FormActivate later raises the minimum to the settings' DeltatMin.
    DeltatSpin->setRange(1, deltatMaxi);
    // δt is applied once typed, not at each digit.
    DeltatSpin->setKeyboardTracking(false);
    DeltatSpin->setFixedWidth(90);
    // MajTemps may write back a corrected value. It does so with signals blocked, so no loop
    // forms.
    connect(DeltatSpin, &QSpinBox::valueChanged, this, &TBalayageDlg::MajTemps);
    grille->addWidget(DeltatSpin, 1, 1);
    NombreLabel = new QLabel(balayage);
    NombreLabel->setObjectName(QStringLiteral("NombreLabel"));
    grille->addWidget(NombreLabel, 2, 0, 1, 3);
    grille->setColumnStretch(3, 1);
    pile->addWidget(balayage);
    pile->addStretch(1);
    return page;
}

QWidget* TBalayageDlg::CreePageBarre() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageBarre"));
    auto* pile = new QVBoxLayout(page);
    auto* texte =
        new QLabel(QStringLiteral("Vous pouvez aussi cliquer sur le bouton \"Enregistre\""), page);
    texte->setWordWrap(true);
    pile->addWidget(texte);
    pile->addStretch(1);
    return page;
}

QWidget* TBalayageDlg::CreePageMaitre() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageMaitre"));
    auto* pile = new QVBoxLayout(page);
    auto* note = new QLabel(QStringLiteral("Attention, l'appareil doit envoyer de lui-même des "
                                           "données,\nsoit en continu, soit par frappe d'une "
                                           "touche de celui-ci"),
                            page);
    note->setWordWrap(true);
    note->setFrameShape(QFrame::StyledPanel);
    note->setMargin(4);
    pile->addWidget(note);
    AbscisseMaitreRG = new QGroupBox(QStringLiteral("Abscisse"), page);
    AbscisseMaitreRG->setObjectName(QStringLiteral("AbscisseMaitreRG"));
    AbscisseMaitreGroupe = remplitGroupe(
        AbscisseMaitreRG,
        {QStringLiteral("Temps"), QStringLiteral("Index"), QStringLiteral("Appareil")}, 1);
    pile->addWidget(AbscisseMaitreRG);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Bip :"), page));
    SoundCB = new QComboBox(page);
    SoundCB->setObjectName(QStringLiteral("SoundCB"));
    SoundCB->addItems(itemsSons());
    connect(SoundCB, &QComboBox::currentIndexChanged, this, &TBalayageDlg::SoundCBChange);
    ligne->addWidget(SoundCB);
    SoundBtn = new QPushButton(QStringLiteral("Écouter"), page);
    SoundBtn->setObjectName(QStringLiteral("SoundBtn"));
    SoundBtn->setAutoDefault(false);
    SoundBtn->setToolTip(QStringLiteral("Joue le son choisi"));
    connect(SoundBtn, &QPushButton::clicked, this, &TBalayageDlg::SoundBtnClick);
    ligne->addWidget(SoundBtn);
    ligne->addStretch(1);
    pile->addLayout(ligne);
    pile->addStretch(1);
    return page;
}

QWidget* TBalayageDlg::CreePageClavier() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageClavier"));
    auto* pile = new QVBoxLayout(page);
    auto* grandeur = new QGroupBox(QStringLiteral("Grandeur  physique"), page);
    auto* formulaire = new QFormLayout(grandeur);
    auto champ = [grandeur, formulaire](const QString& nom, const QString& legende) {
        auto* edit = new QLineEdit(grandeur);
        edit->setObjectName(nom);
        auto* etiquette = new QLabel(legende, grandeur);
        // The buddy makes the "&Nom" and "&Unité" mnemonics (Alt+N, Alt+U) focus their fields.
        etiquette->setBuddy(edit);
        formulaire->addRow(etiquette, edit);
        return edit;
    };
    EditNom = champ(QStringLiteral("EditNom"), QStringLiteral("&Nom"));
    EditUnite = champ(QStringLiteral("EditUnite"), QStringLiteral("&Unité"));
    // Only the name and the unit accept Greek letters; the bounds are numbers.
    TFiltreClavier::permetGrec({EditNom, EditUnite});
    EditMin = champ(QStringLiteral("EditMin"), QStringLiteral("Mini"));
    EditMax = champ(QStringLiteral("EditMax"), QStringLiteral("Maxi"));
    pile->addWidget(grandeur);
    pile->addStretch(1);
    return page;
}

QWidget* TBalayageDlg::CreePageBurette() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PageBurette"));
    auto* pile = new QVBoxLayout(page);
    TestBuretteLabel = new QLabel(texteBuretteNonTestee, page);
    TestBuretteLabel->setObjectName(QStringLiteral("TestBuretteLabel"));
    TestBuretteLabel->setWordWrap(true);
    TestBuretteLabel->setTextFormat(Qt::PlainText);
    pile->addWidget(TestBuretteLabel);
    ComPortsBuretteTelmira = new QGroupBox(QStringLiteral("Voie série burette Titronic"), page);
    ComPortsBuretteTelmira->setObjectName(QStringLiteral("ComPortsBuretteTelmira"));
    // The grid is left empty here; SetRS232RG fills it with the port buttons at each showing.
    new QGridLayout(ComPortsBuretteTelmira);
    pile->addWidget(ComPortsBuretteTelmira);
    auto* ligne = new QHBoxLayout;
    TestBuretteBtn = new QPushButton(QStringLiteral("Test"), page);
    TestBuretteBtn->setObjectName(QStringLiteral("TestBuretteBtn"));
    TestBuretteBtn->setAutoDefault(false);
    // The test is possible only when the caller gave a testeBurette hook.
    TestBuretteBtn->setEnabled(bool(crochets_.testeBurette));
    configBuretteBtn = new QPushButton(QStringLiteral("Configuration du dosage"), page);
    configBuretteBtn->setObjectName(QStringLiteral("configBuretteBtn"));
    configBuretteBtn->setToolTip(
        QStringLiteral("Réglage des paramètres du dosage (sensibilité ...) "));
    configBuretteBtn->setAutoDefault(false);
    configBuretteBtn->setEnabled(bool(crochets_.configureDosage));
    connect(TestBuretteBtn, &QPushButton::clicked, this, &TBalayageDlg::TestBuretteBtnClick);
    connect(configBuretteBtn, &QPushButton::clicked, this, &TBalayageDlg::ConfigBuretteBtnClick);
    ligne->addWidget(TestBuretteBtn);
    ligne->addWidget(configBuretteBtn);
    ligne->addStretch(1);
    pile->addLayout(ligne);
    pile->addStretch(1);
    return page;
}

void TBalayageDlg::showEvent(QShowEvent* event) {
    // A window restored by the system is not a new showing.
    if (!event->spontaneous()) FormActivate();
    QDialog::showEvent(event);
}

bool TBalayageDlg::eventFilter(QObject* objet, QEvent* event) {
    // Enter in the duration box takes the duration; it does not close the dialog.
    if (objet == Duree && event->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            DureeExit();
            // Returning true consumes the key, so the default button is not pressed.
            return true;
        }
    }
    return QDialog::eventFilter(objet, event);
}

TModeAcq TBalayageDlg::modeChoisi() const {
    // checkedId is -1 when no button is checked; an id out of range keeps the stored mode.
    const int id = ModeAcqGroupe->checkedId();
    return id >= maTemps && id <= maBuretteTelmira ? TModeAcq(id) : reglages_.ModeAcq;
}

void TBalayageDlg::FormActivate() {
    DeltatLabel->setText(QStringLiteral("δt(s)="));
    // These snapshots let OKBtnClick detect a time-base change made while the dialog was open.
    oldDeltat = reglages_.DeltatMesure;
    oldDuree = reglages_.DureeMesure;
    TestBuretteLabel->setText(texteBuretteNonTestee);
    SetRS232RG(ComPortsBuretteTelmira, reglages_.ComBurette, NumeroCom_, colonnesPortsBurette);
    // A port click only marks the settings as modified; the port itself is read at Test or OK.
    if (auto* groupe =
            ComPortsBuretteTelmira->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
        connect(groupe, &QButtonGroup::idClicked, this, &TBalayageDlg::ModificationClick);
    Dt = reglages_.DeltatMesure;

    EditNom->setText(reglages_.NomClavier);
    EditUnite->setText(reglages_.UniteClavier);
    EditMin->setText(nombreEcran(reglages_.MiniClavier));
    EditMax->setText(nombreEcran(reglages_.MaxiClavier));

    {
        // The box starts from the engine's δt, not from what it showed at the last showing.
        const QSignalBlocker bloque(DeltatSpin);
        // The minimum is clamped to 1..deltatMaxi; for example, a stored DeltatMin of 0 gives 1.
        DeltatSpin->setMinimum(std::clamp<int>(reglages_.DeltatMin, 1, deltatMaxi));
        DeltatSpin->setValue(reglages_.DeltatMesure);
    }
    coche(ModeAcqGroupe, reglages_.ModeAcq);
    ContinuCB->setChecked(reglages_.Continu);
    ContinuMoSpin->setValue(reglages_.ContinuMo);
    ContinuJourCB->setChecked(reglages_.ContinuJour);
    // Continuous recording applies only to the time-scan and master-device modes.
    ContinuGB->setEnabled(reglages_.ModeAcq == maTemps || reglages_.ModeAcq == maAppareilMaitre);
    // Called explicitly because the value above was set with signals blocked; it recomputes the
    // duration and N from δt.
    MajTemps();
    Pages->setCurrentIndex(reglages_.ModeAcq);
    {
        const QSignalBlocker bloque(SoundCB);
        // A stored code out of range selects the nearest valid item. Blocking signals keeps
        // SoundCBChange from writing that clamped index back before the user picks one.
        SoundCB->setCurrentIndex(std::clamp(reglages_.CodeBeep, 0, nbreCodesBeep - 1));
    }
    coche(AbscisseMaitreGroupe, reglages_.AbscisseMaitre);
}

// Only the visible page and the continuous group change here; the mode is stored at OK.
void TBalayageDlg::ModeAcqRGClick(int mode) {
    Pages->setCurrentIndex(mode);
    ContinuGB->setEnabled(mode == maTemps || mode == maAppareilMaitre);
}

// The run goes on past the store's 2048 samples and its duration, each sample appended to the
// file chosen when it starts.
QGroupBox* TBalayageDlg::CreeContinu() {
    ContinuGB = new QGroupBox(QStringLiteral("Enregistrement continu"), this);
    ContinuGB->setObjectName(QStringLiteral("ContinuGB"));
    auto* grille = new QGridLayout(ContinuGB);
    ContinuCB = new QCheckBox(QStringLiteral("Enregistrement continu : chaque échantillon est "
                                             "ajouté au fichier choisi au départ, sans limite de "
                                             "durée ni de nombre"),
                              ContinuGB);
    ContinuCB->setObjectName(QStringLiteral("ContinuCB"));
    grille->addWidget(ContinuCB, 0, 0, 1, 3);
    grille->addWidget(new QLabel(QStringLiteral("Nouveau fichier au-delà de"), ContinuGB), 1, 0);
    ContinuMoSpin = new QSpinBox(ContinuGB);
    ContinuMoSpin->setObjectName(QStringLiteral("ContinuMoSpin"));
    // The minimum value 0 is displayed as "sans limite" through the special value text.
    ContinuMoSpin->setRange(0, 100000);
    ContinuMoSpin->setSuffix(QStringLiteral(" Mo"));
    ContinuMoSpin->setSpecialValueText(QStringLiteral("sans limite"));
    grille->addWidget(ContinuMoSpin, 1, 1);
    ContinuJourCB = new QCheckBox(QStringLiteral("Un fichier par jour"), ContinuGB);
    ContinuJourCB->setObjectName(QStringLiteral("ContinuJourCB"));
    grille->addWidget(ContinuJourCB, 1, 2);
    grille->setColumnStretch(2, 1);
    return ContinuGB;
}

void TBalayageDlg::MajTemps() {
    ::MajTemps(reglages_, DeltatSpin->value());
    Dt = reglages_.DeltatMesure;
    AfficheBaseDeTemps();
}

void TBalayageDlg::AfficheBaseDeTemps() {
    // Refreshes the duration text and N from reglages_. It writes δt back with signals blocked so
    // that MajTemps does not run again.
    NbrePointsMax = ::NbrePointsMax(reglages_);
    Duree->setText(FormatDuree(reglages_.DureeMesure));
    NombreLabel->setText(QStringLiteral("N=") + QString::number(NbrePointsMax));
    const QSignalBlocker bloque(DeltatSpin);
    DeltatSpin->setValue(reglages_.DeltatMesure);
}

void TBalayageDlg::DureeSBUpClick() {
    DureeSuivanteBalayage(reglages_);
    AfficheBaseDeTemps();
}

void TBalayageDlg::DureeSBDownClick() {
    DureePrecedenteBalayage(reglages_);
    AfficheBaseDeTemps();
}

bool TBalayageDlg::DureeExit() {
    const QString texte = Duree->text();
    // A text equal to the current formatted duration is left alone. So when Enter is followed by
    // the focus leaving the box, the second call changes nothing and shows no second error.
    if (texte == FormatDuree(reglages_.DureeMesure)) return true;
    qint32 lue = 0;
    // On a bad text, the shown duration is put back before the message. A later call then sees
    // matching text, and OKBtnClick gets false so the dialog stays open.
    if (!LitDuree(texte, lue)) {
        AfficheBaseDeTemps();
        dialogues().erreur(QStringLiteral("« ") + texte +
                           QStringLiteral(" » n'est pas une durée correcte (h:mm:ss)"));
        return false;
    }
    // A typed duration follows the buttons' rules: 8 to 2048 samples, δt within its limits.
    reglages_.DureeMesure = lue;
    AjusteDuree(reglages_);
    AfficheBaseDeTemps();
    return true;
}

void TBalayageDlg::SoundCBChange(int index) {
    // currentIndex is -1 when the combo has no selection, and that is stored as 0 (no sound).
    reglages_.CodeBeep = std::max(index, 0);
}

void TBalayageDlg::SoundBtnClick() {
    if (reglages_.CodeBeep > 0) JoueSon(reglages_.CodeBeep);
}

void TBalayageDlg::ModificationClick() {
    modification = true;
}

void TBalayageDlg::TestBuretteBtnClick() {
    const int item = indexRS232RG(ComPortsBuretteTelmira);
    // The radio index is shifted by one into NumeroCom_: item 0 gives NumeroCom_[1]. An index with
    // no entry, or no selection, shows the no-port message.
    if (item < 0 || item + 1 >= int(NumeroCom_.size())) {
        TestBuretteLabel->setText(texteAucuneVoieBurette);
        return;
    }
    if (!crochets_.testeBurette) return;
    // The button is disabled during the test so that it cannot be pressed again while the hook
    // processes events.
    TestBuretteBtn->setEnabled(false);
    const int com = NumeroCom_[item + 1];
    // The tested port becomes the burette's port even before the result is known.
    reglages_.ComBurette = com;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The exchange handles events while it waits: the dialog may be gone when it returns.
    const QPointer<TBalayageDlg> garde(this);
    const QString texte = crochets_.testeBurette(com, TraceCB->isChecked());
    // The wait cursor is application-wide, so it is restored before checking whether the dialog
    // still exists.
    QApplication::restoreOverrideCursor();
    if (!garde) return;
    TestBuretteLabel->setText(texte);
    TestBuretteBtn->setEnabled(true);
}

void TBalayageDlg::ConfigBuretteBtnClick() {
    if (crochets_.configureDosage) crochets_.configureDosage(this);
}

void TBalayageDlg::OKBtnClick() {
    // A δt typed but not yet taken, then the duration text: a wrong one keeps the dialog open
    // with the shown duration put back, and nothing is applied.
    DeltatSpin->interpretText();
    if (!DureeExit()) return;

    const TModeAcq mode = modeChoisi();
    // The settings count as modified when a port was clicked or the mode changed. In the time
    // mode, a changed δt or duration also counts.
    modification = modification || mode != reglages_.ModeAcq;
    reglages_.Continu = ContinuCB->isChecked();
    reglages_.ContinuMo = ContinuMoSpin->value();
    reglages_.ContinuJour = ContinuJourCB->isChecked();
    reglages_.ModeAcq = mode;
    const int item = indexRS232RG(ComPortsBuretteTelmira);
    if (item >= 0 && item + 1 < int(NumeroCom_.size())) reglages_.ComBurette = NumeroCom_[item + 1];
    if (mode == maTemps)
        modification = modification || reglages_.DeltatMesure != oldDeltat ||
                       reglages_.DureeMesure != oldDuree;
    // The keyboard fields are read only in the keyboard mode. Unreadable bounds default to 0 and
    // 5.
    if (mode == maClavier) {
        reglages_.NomClavier = EditNom->text();
        reglages_.UniteClavier = EditUnite->text();
        reglages_.MiniClavier = LitNombreDefaut(EditMin->text(), 0);
        reglages_.MaxiClavier = LitNombreDefaut(EditMax->text(), 5);
        OrdonneMinMax(reglages_.MiniClavier, reglages_.MaxiClavier);
    }
    const int abscisse = AbscisseMaitreGroupe->checkedId();
    // The abscissa stays amTemps unless the master mode is chosen with a valid button checked.
    reglages_.AbscisseMaitre =
        mode == maAppareilMaitre && abscisse >= amTemps && abscisse <= amVoie0
            ? TabscisseMaitre(abscisse)
            : amTemps;
    accept();
}

void TBalayageDlg::HelpBtnClick() {
    AfficheAide(this, sujetAide(numeroAideBalayage));
}

// OK, Annuler, Escape and closing the window all pass through done, so the trace flag is stored in
// every case.
void TBalayageDlg::done(int resultat) {
    reglages_.TraceActive = TraceCB->isChecked();
    EcritTraceActive(reglages_.TraceActive);
    QDialog::done(resultat);
}
